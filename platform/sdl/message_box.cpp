// platform/sdl/message_box.cpp -- MessageBoxA: Windows-1250 texts to UTF-8, shown as a GTK dialog or on standard error
#include "platform/sdl/sdl_state.h"

#include "platform/rules/windows1250.h"
#include "platform/sdl/gtk_message_box.h"

#include <cstdio>

// The owner is not looked at: a box comes up above the focused window, as an
// owned box does on Windows, once that window is on the screen.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
    std::string utf8Text = Utf8OfWindows1250(text != nullptr ? text : "");
    // The platform captions a box without a caption "Error".
    std::string utf8Caption = Utf8OfWindows1250(caption != nullptr ? caption : "Error");
    AwaitTheFocusWindowShown();
    int answer = ShowToolkitMessageBox(utf8Caption.c_str(), utf8Text.c_str(), flags);
    if (answer != 0) return answer;

    // No dialog can be shown (no display): the report goes to standard error
    // and the answer is the one that ends the program cleanly.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}
