// platform/rules/device_contexts.cpp -- which pixel-format requests a window's one format meets, its fixing, and presenting
#include "platform/rules/device_contexts.h"

#include "platform/rules/layer_calls.h"

namespace {

// Whether the request is one the window's format meets.
bool FormatMeets(const PlatformWindow& window, const PIXELFORMATDESCRIPTOR& request) {
    // A window without GL offers no format at all.
    if (!WindowDrawsGl(window)) return false;
    const DWORD required = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if ((request.dwFlags & required) != required) return false;
    if (request.iPixelType != PFD_TYPE_RGBA) return false;
    // More bits than asked for is a match; fewer is not.
    return FormatHasBitsOf(window, request);
}

}  // namespace

PlatformDeviceContext* DeviceContextOfHandle(HDC deviceContext) {
    for (int index = 0; index < maxWindows; ++index) {
        PlatformWindow& window = liveWindowSlots[index];
        if (window.inUse && &window.deviceContext == deviceContext) return &window.deviceContext;
    }
    return nullptr;
}

HDC GetDC(HWND window) {
    PlatformWindow* target = WindowOfHandle(window);
    if (!LayerDecides(CallOnWindow(RuleCallKind::getDeviceContext, window), target != nullptr)) return nullptr;
    return &target->deviceContext;
}

int ReleaseDC(HWND window, HDC deviceContext) {
    // A window's own device context stays with it; releasing it only checks it.
    PlatformWindow* target = WindowOfHandle(window);
    bool its = target != nullptr && &target->deviceContext == deviceContext;
    return LayerDecides(CallOnWindow(RuleCallKind::releaseDeviceContext, window), its) ? 1 : 0;
}

int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    bool met = target != nullptr && request != nullptr && FormatMeets(*target->window, *request);
    RuleCall call = CallOnWindow(RuleCallKind::choosePixelFormat, target != nullptr ? target->window : nullptr);
    call.number = offeredPixelFormat;
    return LayerDecides(call, met) ? offeredPixelFormat : 0;
}

BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    // A device context's format is fixed once; setting the same one again changes nothing.
    bool settable = target != nullptr && format == offeredPixelFormat && WindowDrawsGl(*target->window) &&
                    (target->pixelFormat == 0 || target->pixelFormat == format);
    RuleCall call = CallOnWindow(RuleCallKind::setPixelFormat, target != nullptr ? target->window : nullptr);
    call.number = format;
    if (!LayerDecides(call, settable)) return FALSE;
    target->pixelFormat = format;
    return TRUE;
}

BOOL SwapBuffers(HDC deviceContext) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    if (target == nullptr || target->pixelFormat == 0) return FALSE;
    return PresentBackendWindow(target->window) ? TRUE : FALSE;
}
