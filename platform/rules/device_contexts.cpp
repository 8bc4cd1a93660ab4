// platform/rules/device_contexts.cpp -- which pixel-format requests a window's one format meets, and its fixing
//
// Compiled with each layer that keeps its windows in slots, as rules/windows.cpp is.
#include PLATFORM_LAYER_STATE

#include "platform/rules/device_contexts.h"

PlatformDeviceContext* DeviceContextOfHandle(HDC deviceContext) {
    for (int index = 0; index < maxWindows; ++index) {
        PlatformWindow& window = liveWindowSlots[index];
        if (window.inUse && &window.deviceContext == deviceContext) return &window.deviceContext;
    }
    return nullptr;
}

HDC GetDC(HWND window) {
    PlatformWindow* target = WindowOfHandle(window);
    return target != nullptr ? &target->deviceContext : nullptr;
}

int ReleaseDC(HWND window, HDC deviceContext) {
    // A window's own device context stays with it; releasing it only checks it.
    PlatformWindow* target = WindowOfHandle(window);
    return target != nullptr && &target->deviceContext == deviceContext ? 1 : 0;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    if (target == nullptr || request == nullptr) return 0;
    // A window without GL offers no format at all.
    if (!WindowDrawsGl(*target->window)) return 0;
    const DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if ((request->dwFlags & required) != required) return 0;
    if (request->iPixelType != PFD_TYPE_RGBA) return 0;
    // More bits than asked for is a match; fewer is not.
    if (!FormatHasBitsOf(*target->window, *request)) return 0;
    return offeredPixelFormat;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    if (target == nullptr || format != offeredPixelFormat || !WindowDrawsGl(*target->window)) return FALSE;
    // A device context's format is fixed once; setting the same one again changes nothing.
    target->pixelFormat = format;
    return TRUE;
}
