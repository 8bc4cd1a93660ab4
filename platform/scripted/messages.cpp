// platform/scripted/messages.cpp -- scripted messages: the idle hook and posts of a test
#include "platform/rules/message_queue.h"
#include "platform/scripted/scripted_state.h"

std::function<void(long emptyPolls)> scriptedOnIdle;

namespace {

// PeekMessageA's calls that found the queue empty, for the idle hook.
long emptyPolls;

}  // namespace

void FillEmptyQueue() {
    if (scriptedOnIdle) scriptedOnIdle(++emptyPolls);
}

DWORD QuitMessageTime() { return 0; }

void ScriptedPostTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PostToQueue(window, message, wParam, lParam, 0);
}

void ScriptedPostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    ScriptedPostTo(scriptedCurrentWindow, message, wParam, lParam);
}

void ScriptedResetMessages(void) {
    ResetMessageQueue();
    emptyPolls = 0;
    scriptedOnIdle = nullptr;
}
