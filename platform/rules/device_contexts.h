// platform/rules/device_contexts.h -- a window's own device context, its one pixel format, and the frames it presents
//
// These rules define GetDC, ReleaseDC, ChoosePixelFormat, SetPixelFormat and
// SwapBuffers of platform/win32.h for the windows of rules/windows.h.
#pragma once

#include "platform/rules/windows.h"

// The one pixel format a window offers: the GL visual or canvas it draws on.
constexpr int offeredPixelFormat = 1;

// The device context with this handle, or null when it is no live window's.
PlatformDeviceContext* DeviceContextOfHandle(HDC deviceContext);

// What each layer defines.
// Whether the window can draw GL at all; one that cannot offers no pixel format.
bool WindowDrawsGl(const PlatformWindow& window);
// Whether the window's format has at least the colour and depth bits the request asks for.
bool FormatHasBitsOf(const PlatformWindow& window, const PIXELFORMATDESCRIPTOR& request);
// Presents the frame drawn in the window's back buffer, for SwapBuffers on a
// device context whose pixel format is set; false when the backend cannot.
bool PresentBackendWindow(PlatformWindow* window);
