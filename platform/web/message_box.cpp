// platform/web/message_box.cpp -- MessageBoxA: Windows-1250 texts to UTF-8, shown as the page's modal dialog
#include "platform/web/web_state.h"

#include <emscripten.h>

#include <string>

// Waits for the answer in the page's dialog (layer.js): the button pressed.
EM_JS(int, WebAskInDialog, (const char* caption, const char* text, unsigned int flags), {
    return Asyncify.handleSleep(
        function(wakeUp) { VelkarinLayer.askInDialog(UTF8ToString(caption), UTF8ToString(text), flags, wakeUp); });
});

// Every box of the program has no owner window, so none is looked at.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
    std::string utf8Text = Utf8OfWindows1250(text != nullptr ? text : "");
    // The platform captions a box without a caption "Error".
    std::string utf8Caption = Utf8OfWindows1250(caption != nullptr ? caption : "Error");
    return WebAskInDialog(utf8Caption.c_str(), utf8Text.c_str(), flags);
}
