// platform/rules/handle_records.h -- the records behind the handles, one for every layer: the window record and its layer's part
//
// Every layer of ours keeps its windows in this one record, which the rules
// of rules/ read and write; what only the layer knows of a window (its native
// window, its surface) is the layer's part, a LayerWindow that the layer
// defines and that its MakeBackendWindow hangs on the record.
#pragma once

#include "platform/win32.h"

// The module instance: one per process, made by main; only its address matters.
struct PlatformInstance {
    const char* moduleName;
};

// Stock icons and cursors are shared records that are never released.
struct PlatformIcon {
    LPCSTR stockName;
};
struct PlatformCursor {
    LPCSTR stockName;
};

// A window's own device context (every class we serve keeps one per window).
struct PlatformDeviceContext {
    PlatformWindow* window;
    int pixelFormat;  // 0 until SetPixelFormat fixes it
};

// What the layer keeps of a window beside the record: each layer defines it.
struct LayerWindow;

// One window: the procedure of its class and the state the platform reports
// to the procedure in its messages, and the layer's own part.
struct PlatformWindow {
    bool inUse;  // a live window; a free slot of the rules' table otherwise
    int classIndex;
    WNDPROC procedure;
    DWORD style;  // as CreateWindowExA was given it
    bool visible;
    bool minimised;
    int reportedWidth;  // the client size of the last WM_SIZE, -1 before the first
    int reportedHeight;
    PlatformDeviceContext deviceContext;
    LayerWindow* layer;  // the layer's part, from MakeBackendWindow until EndBackendWindow
};
