// platform/rules/message_queue.h -- the thread's message queue as Win32 keeps it, for every layer of ours
//
// The rules here define PeekMessageA, TranslateMessage, DispatchMessageA,
// DefWindowProcA and PostQuitMessage of platform/win32.h. A layer turns its
// own events into PostToQueue calls and gives the rules the two functions
// under "What each layer defines".
#pragma once

#include "platform/win32.h"

// Messages the queue holds at once; a post to a full queue is dropped.
constexpr int queueCapacity = 1024;

// Queues a message for window (null: a message of the thread), stamped with
// time (milliseconds, the layer's clock); false when the queue is full.
bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time);
// How many more messages the queue takes now.
int QueueRoom();
// Drops every queued message of a window that is going away, keeping the
// order of the rest.
void DiscardMessagesOf(HWND window);
// Empties the queue and forgets a posted quit, as at process start.
void ResetMessageQueue();

// Defined with the windows (rules/windows.cpp).
// True when window names a window that exists now.
bool WindowLives(HWND window);
// Calls the procedure of a live window at once, as a sent message, and
// returns its result; 0 for a handle that names no live window.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What each layer defines.
// Called by PeekMessageA when nothing is queued and no quit is posted, before
// it answers: the layer brings in its events (or a test its script); what is
// posted from here is taken by that same PeekMessageA.
void FillEmptyQueue();
// The time stamp of the WM_QUIT message, in the layer's milliseconds.
DWORD QuitMessageTime();
