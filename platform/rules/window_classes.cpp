// platform/rules/window_classes.cpp -- class names without regard to case, once per instance, kept while used
#include "platform/rules/window_classes.h"

#include "platform/rules/layer_calls.h"

#include <strings.h>

#include <cstring>

namespace {

// Atoms of registered classes start where the platform's string atoms do.
constexpr ATOM firstClassAtom = 0xC000;

WindowClass classes[maxClasses];

// The free slot a class record would take, or -1 when the record is not filled
// in (its size, name or procedure), the name is too long or taken for that
// instance, or every slot is used.
int SlotForClass(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr)
        return -1;
    if (std::strlen(windowClass->lpszClassName) > size_t(maxClassNameLength)) return -1;
    if (ClassIndexOf(windowClass->lpszClassName, windowClass->hInstance) >= 0) return -1;
    for (int index = 0; index < maxClasses; ++index)
        if (!classes[index].inUse) return index;
    return -1;
}

}  // namespace

int ClassIndexOf(LPCSTR name, HINSTANCE instance) {
    if (name == nullptr) return -1;
    for (int index = 0; index < maxClasses; ++index) {
        const WindowClass& entry = classes[index];
        // Class names are compared without regard to case, as the platform does.
        if (entry.inUse && entry.instance == instance && strcasecmp(entry.name, name) == 0) return index;
    }
    return -1;
}

const WindowClass& ClassAt(int classIndex) { return classes[classIndex]; }

ATOM AddWindowClass(const WNDCLASSEXA* windowClass) {
    int index = SlotForClass(windowClass);
    if (index < 0) return 0;
    WindowClass& entry = classes[index];
    entry.inUse = true;
    std::strcpy(entry.name, windowClass->lpszClassName);
    entry.instance = windowClass->hInstance;
    entry.procedure = windowClass->lpfnWndProc;
    entry.icon = windowClass->hIcon;
    return ATOM(firstClassAtom + index);
}

bool RemoveWindowClass(LPCSTR name, HINSTANCE instance) {
    int index = ClassIndexOf(name, instance);
    // A class that still has windows stays registered, as on the platform.
    if (index < 0 || ClassHasWindows(index)) return false;
    classes[index].inUse = false;
    return true;
}

void ResetWindowClasses() {
    for (WindowClass& entry : classes) entry = WindowClass{};
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    RuleCall call = CallOnWindow(RuleCallKind::registerClass, nullptr);
    call.windowClass = windowClass;
    if (!LayerDecides(call, SlotForClass(windowClass) >= 0)) return 0;
    return AddWindowClass(windowClass);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    int index = ClassIndexOf(className, instance);
    RuleCall call = CallOnWindow(RuleCallKind::unregisterClass, nullptr);
    call.className = className;
    if (!LayerDecides(call, index >= 0 && !ClassHasWindows(index))) return FALSE;
    return RemoveWindowClass(className, instance) ? TRUE : FALSE;
}
