// platform/rules/device_contexts.h -- a window's own device context and its one pixel format, as Win32 keeps them
//
// For the layers whose windows are slots of one table (rules/windows.h): these
// rules define GetDC, ReleaseDC, ChoosePixelFormat and SetPixelFormat of
// platform/win32.h, and are compiled with the layer as rules/windows.cpp is.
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
