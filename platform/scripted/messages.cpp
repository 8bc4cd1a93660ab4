// platform/scripted/messages.cpp -- the scripted message queue and message delivery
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

void ScriptedPostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (queue.count == queueCapacity) return;
    MSG& slot = queue.waiting[(queue.first + queue.count) % queueCapacity];
    slot = MSG{};
    slot.hwnd = scriptedCurrentWindow;
    slot.message = message;
    slot.wParam = wParam;
    slot.lParam = lParam;
    ++queue.count;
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
    return message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
}

LRESULT DispatchMessageA(const MSG* message) {
    // Thread messages and messages of windows destroyed since go nowhere.
    if (!message->hwnd || message->hwnd != scriptedCurrentWindow) return 0;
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
    scriptedOnIdle = nullptr;
}
