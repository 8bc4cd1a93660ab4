// platform/scripted/messages.cpp -- the scripted keyboard and message delivery
#include "platform/rules/key_messages.h"
#include "platform/rules/message_queue.h"
#include "platform/scripted/scripted_state.h"

std::function<void(long emptyPolls)> scriptedOnIdle;

namespace {

struct Keyboard {
    bool held[256];
    KeyMessageState keyMessageState;
    int lastPressed;  // -1: none
};

Keyboard keyboard = {{}, {}, -1};

// PeekMessageA's calls that found the queue empty, for the idle hook.
long emptyPolls;

}  // namespace

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || !window->procedure) return 0;
    return window->procedure(window, message, wParam, lParam);
}

void FillEmptyQueue() {
    if (scriptedOnIdle) scriptedOnIdle(++emptyPolls);
}

DWORD QuitMessageTime() {
    return 0;
}

void ScriptedPostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PostToQueue(window, message, wParam, lParam, 0);
}

void ScriptedPostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    ScriptedPostTo(scriptedCurrentWindow, message, wParam, lParam);
}

void ScriptedKey(BYTE virtualKey, bool down) {
    bool wasDown = keyboard.held[virtualKey];
    keyboard.held[virtualKey] = down;
    KeyMessage key = MakeKeyMessage(keyboard.keyMessageState, virtualKey, !down, wasDown, keyboard.held[VK_MENU],
                                    keyboard.held[VK_CONTROL]);
    keyboard.lastPressed = down ? virtualKey : (keyboard.lastPressed == virtualKey ? -1 : keyboard.lastPressed);
    // The keyboard belongs to the window with the focus; with none it goes elsewhere.
    HWND focus = GetFocus();
    if (focus) ScriptedPostTo(focus, key.message, virtualKey, key.lParam);
}

void ScriptedRepeatHeldKey(void) {
    if (keyboard.lastPressed >= 0 && keyboard.held[keyboard.lastPressed]) ScriptedKey(BYTE(keyboard.lastPressed), true);
}

void ScriptedResetMessages(void) {
    ResetMessageQueue();
    emptyPolls = 0;
    keyboard = Keyboard{{}, {}, -1};
    scriptedOnIdle = nullptr;
}
