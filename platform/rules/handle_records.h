// platform/rules/handle_records.h -- the records behind the handles that the layers with window slots keep alike
//
// The SDL and web layers make these the same way; each defines its own
// PlatformWindow and PlatformRenderContext beside them.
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
