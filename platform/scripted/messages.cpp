// platform/scripted/messages.cpp -- the scripted message queue and message delivery
#include "platform/key_messages.h"
#include "platform/scripted/scripted_state.h"

std::function<void(long emptyPolls)> scriptedOnIdle;

namespace {

// A fixed ring of waiting messages; a test that posts more than this at once
// has a fault of its own, and the excess is dropped.
enum { queueCapacity = 1024 };

struct MessageQueue {
    MSG waiting[queueCapacity];
    int first;
    int count;
    bool quitPosted;
    int quitCode;
    long emptyPolls;
};

MessageQueue queue;

// Bits of a key message's lParam.
const LPARAM singleKeystroke = 1;
const LPARAM altHeldBit = LPARAM(1) << 29;
const LPARAM keyWasDownBit = LPARAM(1) << 30;
const LPARAM keyReleasedBit = LPARAM(1) << 31;

struct Keyboard {
    bool held[256];
    // Set when Alt goes down; the first key-up while Alt is held (Alt's own
    // included) is a system key-up and clears it, later ones are plain.
    bool altReleaseIsSystem;
    int lastPressed;  // -1: none
};

Keyboard keyboard = {{}, false, -1};

bool Take(MSG* message) {
    if (queue.count > 0) {
        *message = queue.waiting[queue.first];
        queue.first = (queue.first + 1) % queueCapacity;
        --queue.count;
        return true;
    }
    // The quit message comes once every posted message has been taken.
    if (queue.quitPosted) {
        queue.quitPosted = false;
        *message = MSG{};
        message->message = WM_QUIT;
        message->wParam = WPARAM(queue.quitCode);
        return true;
    }
    return false;
}

}  // namespace

LRESULT ScriptedSend(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || !window->procedure) return 0;
    return window->procedure(window, message, wParam, lParam);
}

void ScriptedPostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (queue.count == queueCapacity) return;
    MSG& slot = queue.waiting[(queue.first + queue.count) % queueCapacity];
    slot = MSG{};
    slot.hwnd = window;
    slot.message = message;
    slot.wParam = wParam;
    slot.lParam = lParam;
    ++queue.count;
}

void ScriptedPostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    ScriptedPostTo(scriptedCurrentWindow, message, wParam, lParam);
}

void ScriptedKey(BYTE virtualKey, bool down) {
    bool wasDown = keyboard.held[virtualKey];
    bool altWasHeld = keyboard.held[VK_MENU];
    keyboard.held[virtualKey] = down;
    bool altHeld = keyboard.held[VK_MENU] || (virtualKey == VK_MENU && altWasHeld);
    bool controlHeld = keyboard.held[VK_CONTROL];
    bool systemKey = !controlHeld && (altHeld || virtualKey == VK_F10);
    if (down && virtualKey == VK_MENU && !wasDown) keyboard.altReleaseIsSystem = true;
    // So Alt let go after a key went up with it is an ordinary release.
    if (!down && altHeld && virtualKey != VK_F10) {
        if (!keyboard.altReleaseIsSystem) {
            systemKey = false;
            if (virtualKey == VK_MENU) altHeld = false;
        }
        keyboard.altReleaseIsSystem = false;
    }
    keyboard.lastPressed = down ? virtualKey : (keyboard.lastPressed == virtualKey ? -1 : keyboard.lastPressed);

    LPARAM lParam = singleKeystroke;
    if (altHeld) lParam |= altHeldBit;
    if (wasDown) lParam |= keyWasDownBit;
    if (!down) lParam |= keyReleasedBit;
    UINT message = down ? (systemKey ? WM_SYSKEYDOWN : WM_KEYDOWN) : (systemKey ? WM_SYSKEYUP : WM_KEYUP);
    // The keyboard belongs to the window with the focus; with none it goes elsewhere.
    HWND focus = GetFocus();
    if (focus) ScriptedPostTo(focus, message, virtualKey, lParam);
}

void ScriptedRepeatHeldKey(void) {
    if (keyboard.lastPressed >= 0 && keyboard.held[keyboard.lastPressed]) ScriptedKey(BYTE(keyboard.lastPressed), true);
}

BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT removal) {
    if (queue.count == 0 && !queue.quitPosted && scriptedOnIdle) scriptedOnIdle(++queue.emptyPolls);
    MSG taken;
    if (!Take(&taken)) return FALSE;
    *message = taken;
    if (removal != PM_REMOVE) {
        // Put it back at the front: the caller only looked.
        if (taken.message == WM_QUIT) {
            queue.quitPosted = true;
        } else {
            queue.first = (queue.first + queueCapacity - 1) % queueCapacity;
            queue.waiting[queue.first] = taken;
            ++queue.count;
        }
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    // The program reads no characters, so no WM_CHAR is made; the result says,
    // as on Win32, whether this was a key message.
    return IsKeyMessage(message->message) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    // Thread messages and messages of windows destroyed since go nowhere.
    if (!ScriptedWindowLives(message->hwnd)) return 0;
    return ScriptedSend(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Alt+F4 is the platform's close request.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & KF_ALTDOWN_LPARAM_BIT)) return ScriptedSend(window, WM_CLOSE, 0, 0);
    return 0;
}

void PostQuitMessage(int exitCode) {
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

void ScriptedResetMessages(void) {
    queue = MessageQueue{};
    keyboard = Keyboard{{}, false, -1};
    scriptedOnIdle = nullptr;
}
