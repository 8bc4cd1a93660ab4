// platform/rules/layer_calls.h -- the layer's say in each window, class and device-context call of the rules
//
// Every such call of platform/win32.h that the rules define asks the layer,
// once it knows whether it can succeed and before it acts or sends a message:
// the scripted layer journals the call there and fails it where a test asks;
// the others let it be.
#pragma once

#include "platform/win32.h"

enum class RuleCallKind {
    registerClass,
    unregisterClass,
    createWindow,
    showWindow,
    setForegroundWindow,
    setFocus,
    destroyWindow,
    getDeviceContext,
    releaseDeviceContext,
    choosePixelFormat,
    setPixelFormat,
};

// One call as the rules were given it; fields a kind does not take stay zero.
struct RuleCall {
    RuleCallKind kind;
    HWND window;                     // the window it acts on
    const WNDCLASSEXA* windowClass;  // registerClass
    LPCSTR className;                // unregisterClass, createWindow
    LPCSTR title;                    // createWindow, and its styles and outer rectangle
    DWORD extendedStyle;
    DWORD style;
    int x;
    int y;
    int width;
    int height;
    int number;  // showWindow's command; the pixel format chosen or set
};

// A call of this kind on window, with no other field.
inline RuleCall CallOnWindow(RuleCallKind kind, HWND window) {
    RuleCall call = {};
    call.kind = kind;
    call.window = window;
    return call;
}

// What each layer defines: whether the call goes on. couldSucceed says whether
// the rules can carry it out (its arguments name live records, a class is free
// to go); the call succeeds exactly when this returns true, which it may only
// where couldSucceed is.
bool LayerDecides(const RuleCall& call, bool couldSucceed);
