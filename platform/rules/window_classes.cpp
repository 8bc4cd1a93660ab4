// platform/rules/window_classes.cpp -- class names without regard to case, once per instance, kept while used
#include "platform/rules/window_classes.h"

#include <strings.h>

#include <cstring>

namespace {

// Atoms of registered classes start where the platform's string atoms do.
constexpr ATOM firstClassAtom = 0xC000;

WindowClass classes[maxClasses];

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
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr)
        return 0;
    if (std::strlen(windowClass->lpszClassName) > size_t(maxClassNameLength)) return 0;
    if (ClassIndexOf(windowClass->lpszClassName, windowClass->hInstance) >= 0) return 0;
    for (int index = 0; index < maxClasses; ++index) {
        WindowClass& entry = classes[index];
        if (entry.inUse) continue;
        entry.inUse = true;
        std::strcpy(entry.name, windowClass->lpszClassName);
        entry.instance = windowClass->hInstance;
        entry.procedure = windowClass->lpfnWndProc;
        entry.icon = windowClass->hIcon;
        return ATOM(firstClassAtom + index);
    }
    return 0;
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
