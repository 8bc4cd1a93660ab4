// platform/web/messages.cpp -- the page's input events as window messages
#include "platform/rules/message_queue.h"
#include "platform/web/web_state.h"

#include <emscripten.h>

namespace {

// Kinds of the page's events, as page/layer.js numbers them.
constexpr int eventKeyDown = 1;
constexpr int eventKeyUp = 2;
constexpr int eventButtonDown = 3;
constexpr int eventButtonUp = 4;
constexpr int eventHidden = 5;
constexpr int eventShown = 6;
constexpr int eventContextLost = 7;

// The mouse buttons as the page numbers them.
constexpr int leftButton = 0;
constexpr int middleButton = 1;
constexpr int rightButton = 2;

// A key's physical name (KeyboardEvent.code) is at most this long.
constexpr int keyNameCapacity = 32;

// One event of the page.
struct PageEvent {
    int kind;
    int button;
    int letter;  // the layout's letter on the key, upper case, or 0
    int altDown;
    char keyName[keyNameCapacity];
};

// The window that takes input: the one the canvas shows.
PlatformWindow* InputWindow() { return ShownWindow(); }

bool TranslateButton(const PageEvent& event) {
    PlatformWindow* window = InputWindow();
    if (window == nullptr) return false;
    bool pressed = event.kind == eventButtonDown;
    UINT message;
    switch (event.button) {
    case leftButton: message = pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case rightButton: message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case middleButton: message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return false;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    return PostToQueue(window, message, 0, MAKELPARAM(cursor.x, cursor.y), timeGetTime());
}

// A hidden page is a minimised window; shown again, it is restored.
bool TranslateVisibility(const PageEvent& event) {
    PlatformWindow* window = InputWindow();
    if (window == nullptr) return false;
    window->minimised = event.kind == eventHidden;
    WPARAM state = window->minimised ? MAKEWPARAM(WA_INACTIVE, 1) : MAKEWPARAM(WA_ACTIVE, 0);
    return PostToQueue(window, WM_ACTIVATE, state, 0, timeGetTime());
}

// Without its WebGL context the page can draw nothing more: the user is told,
// and the window is closed as by its close button, which ends the program.
bool TranslateContextLoss() {
    NoteWebGlContextLost();
    MessageBoxA(nullptr, "The browser has taken the WebGL context away; Velkarin cannot draw any more and ends.",
                "ERROR", MB_OK | MB_ICONWARNING);
    PlatformWindow* window = InputWindow();
    return window != nullptr && PostToQueue(window, WM_CLOSE, 0, 0, timeGetTime());
}

bool TranslatePageEvent(const PageEvent& event) {
    switch (event.kind) {
    case eventKeyDown:
    case eventKeyUp: return TranslatePageKey(event.keyName, event.letter, event.kind == eventKeyUp, event.altDown != 0);
    case eventButtonDown:
    case eventButtonUp: return TranslateButton(event);
    case eventHidden:
    case eventShown: return TranslateVisibility(event);
    case eventContextLost: return TranslateContextLoss();
    default: return false;
    }
}

}  // namespace

// The oldest event the page holds for the program; false when there is none.
EM_JS(int, WebTakeEvent, (int* fields, char* keyName, int keyNameSize), {
    var event = VelkarinLayer.takeEvent();
    if (!event) return 0;
    HEAP32[fields >> 2] = event.kind;
    HEAP32[(fields >> 2) + 1] = event.button;
    HEAP32[(fields >> 2) + 2] = event.letter;
    HEAP32[(fields >> 2) + 3] = event.altDown;
    stringToUTF8(event.code, keyName, keyNameSize);
    return 1;
});

EM_JS(int, WebPageHidden, (), { return document.hidden ? 1 : 0; });

// Waits until the page is shown again.
EM_JS(void, WebWaitUntilVisible, (),
      { Asyncify.handleSleep(function(wakeUp) { VelkarinLayer.waitUntilVisible(wakeUp); }); });

void FillEmptyQueue() {
    bool posted = false;
    for (;;) {
        while (QueueRoom() > 0) {
            PageEvent event = {};
            int fields[4] = {};
            if (!WebTakeEvent(fields, event.keyName, keyNameCapacity)) break;
            event.kind = fields[0];
            event.button = fields[1];
            event.letter = fields[2];
            event.altDown = fields[3];
            if (TranslatePageEvent(event)) posted = true;
        }
        // A hidden page draws nothing: once the program has been told, the
        // loop waits here, so that the tab costs nothing until it is shown.
        if (posted || !WebPageHidden()) return;
        WebWaitUntilVisible();
    }
}

DWORD QuitMessageTime() { return timeGetTime(); }
