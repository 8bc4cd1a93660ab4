// platform/rules/message_queue.cpp -- the ring of waiting messages, the quit message and delivery
#include "platform/rules/message_queue.h"

#include "platform/rules/key_messages.h"

namespace {

struct MessageQueue {
    MSG ring[queueCapacity];
    int first;
    int count;
    // The quit message is a flag rather than a queued message, as on the
    // platform: it comes out once everything queued before it has.
    bool quitPosted;
    int quitCode;
};

MessageQueue messageQueue;

MSG& QueuedAt(int index) { return messageQueue.ring[(messageQueue.first + index) % queueCapacity]; }

}  // namespace

bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time) {
    if (messageQueue.count == queueCapacity) return false;
    QueuedAt(messageQueue.count) = MSG{window, message, wParam, lParam, time, {0, 0}};
    ++messageQueue.count;
    return true;
}

int QueueRoom() { return queueCapacity - messageQueue.count; }

void DiscardMessagesOf(HWND window) {
    int kept = 0;
    for (int index = 0; index < messageQueue.count; ++index) {
        const MSG& message = QueuedAt(index);
        if (message.hwnd == window) continue;
        QueuedAt(kept) = message;
        ++kept;
    }
    messageQueue.count = kept;
}

void ResetMessageQueue() { messageQueue = MessageQueue{}; }

BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT removal) {
    if (messageQueue.count == 0 && !messageQueue.quitPosted) FillEmptyQueue();
    if (messageQueue.count > 0) {
        *message = QueuedAt(0);
        if (removal & PM_REMOVE) {
            messageQueue.first = (messageQueue.first + 1) % queueCapacity;
            --messageQueue.count;
        }
        return TRUE;
    }
    if (messageQueue.quitPosted) {
        *message = MSG{nullptr, WM_QUIT, (WPARAM)messageQueue.quitCode, 0, QuitMessageTime(), {0, 0}};
        if (removal & PM_REMOVE) messageQueue.quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* message) {
    // The program reads no characters, so no WM_CHAR is made; the result says,
    // as on Win32, whether this was a key message.
    return IsKeyMessage(message->message) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    // Thread messages and messages of windows destroyed since go nowhere.
    if (!WindowLives(message->hwnd)) return 0;
    return SendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Alt+F4 is the platform's keyboard way to close a window.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4 && (lParam & keyAltHeldBit) && WindowLives(window))
        SendToWindow(window, WM_CLOSE, 0, 0);
    return 0;
}

void PostQuitMessage(int exitCode) {
    messageQueue.quitPosted = true;
    messageQueue.quitCode = exitCode;
}
