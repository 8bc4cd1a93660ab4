// tests/platform_sdl/window_test.cpp -- classes, windows, window events, the queue, mouse and cursor
#include "tests/platform_sdl/sdl_session.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

namespace {

using Windows = SdlSession;

// The messages received during one call, by kind.
std::vector<UINT> KindsOf(const std::vector<ReceivedMessage>& messages) {
    // Order and repeats are kept, so comparing the result with a full list also fails on an extra,
    // missing or misplaced message.
    std::vector<UINT> kinds;
    for (const ReceivedMessage& received : messages) kinds.push_back(received.message);
    return kinds;
}

// Queues a window event as SDL itself would, addressed by the SDL id of the window behind the
// handle. The event is only pushed here; the window procedure hears of it once the test pumps or
// peeks. data1 and data2 carry the width and height for a size change and stay 0 for the other
// changes. SDL_PushEvent returns 1 when the event was queued.
void PushWindowEvent(HWND window, Uint8 change, int data1 = 0, int data2 = 0) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(WindowOfHandle(window)->layer->sdlWindow);
    event.window.event = change;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The rest of the class registry's rules are contract cases; a module
// instance is a thing of our layers the cases cannot make a second of.
TEST_F(Windows, ClassBelongsToTheInstanceThatRegisteredIt) {
    PlatformInstance otherInstance = {"other"};
    // The refused call comes first: it must leave the class registered, or the owner's call after
    // it would fail.
    EXPECT_FALSE(UnregisterClassA("SdlTest", &otherInstance));
    EXPECT_TRUE(UnregisterClassA("SdlTest", &instance));
}

TEST_F(Windows, StockIconAndCursorAreHandles) {
    EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

TEST_F(Windows, ProcedureHearsCreationShowFocusAndDestruction) {
    RECT rect = {0, 0, 400, 300};
    // The rectangle must come back as it went in, 400 x 300, although the style asks for a caption
    // and borders: the platform adds no frame to the client size.
    EXPECT_TRUE(AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE));
    EXPECT_EQ(rect.right - rect.left, 400);
    EXPECT_EQ(rect.bottom - rect.top, 300);

    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 400, 300);
    ASSERT_NE(window, nullptr);
    // The test has pumped nothing itself by this point, and the list is exact: creation first,
    // then the first size.
    EXPECT_EQ(KindsOf(receivedMessages), (std::vector<UINT>{WM_CREATE, WM_SIZE}));
    // The width is in the low word and the height in the high word: 300 * 65536 + 400 = 19661200.
    EXPECT_EQ(receivedMessages[1].lParam, MAKELPARAM(400, 300));
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);

    receivedMessages.clear();
    // ShowWindow returns the earlier visibility, not success, so FALSE is the right answer for a
    // window shown for the first time.
    EXPECT_FALSE(ShowWindow(window, SW_SHOW));  // it was hidden
    std::vector<ReceivedMessage> activations = ReceivedOf(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 1u);
    // The low word of wParam tells the kind of activation, the high word whether the window is
    // minimised.
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(activations[0].wParam), 0);
    EXPECT_TRUE(ReceivedOf(WM_SIZE).empty()) << "the size did not change";
    EXPECT_TRUE(SDL_GetWindowFlags(SdlWindowOf(window)) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(SetForegroundWindow(window));

    receivedMessages.clear();
    // Showing and activating the window gives it no keyboard focus; that takes SetFocus, which
    // returns the previous holder, here none.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(window), nullptr);
    EXPECT_EQ(GetFocus(), window);
    EXPECT_EQ(KindsOf(receivedMessages), (std::vector<UINT>{WM_SETFOCUS}));

    receivedMessages.clear();
    EXPECT_TRUE(DestroyWindow(window));
    // A window that is active and focused loses both before WM_DESTROY, in this order.
    EXPECT_EQ(KindsOf(receivedMessages), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS, WM_DESTROY}));
    EXPECT_EQ(LOWORD(receivedMessages[0].wParam), WA_INACTIVE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(GetClientRect(window, &client));
}

TEST_F(Windows, CloseRequestsArriveAsWmClose) {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    // Whatever showing the window still brings is drained here, so that the messages counted below
    // come from the close request.
    PumpBriefly();
    receivedMessages.clear();

    // The window manager's close button: a WM_DELETE_WINDOW client message.
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = XWindowOf(window);
    close.xclient.message_type = XInternAtom(injector, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(injector, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is how a window manager's request arrives too.
    XSendEvent(injector, XWindowOf(window), False, NoEventMask, &close);
    // Xlib buffers requests; without the flush the event could stay unsent while PumpUntil waits.
    XFlush(injector);
    ASSERT_TRUE(PumpUntil([] { return !ReceivedOf(WM_CLOSE).empty(); }));
    // SDL can follow the close event of its last window with an SDL_QUIT, and both are turned into
    // WM_CLOSE, so the pair must be merged into one.
    EXPECT_EQ(ReceivedOf(WM_CLOSE).size(), 1u) << "closing the last window is one request, not two";
    EXPECT_EQ(ReceivedOf(WM_CLOSE)[0].window, window);

    // A quit from outside the window (SDL makes one of SIGINT) closes it too.
    receivedMessages.clear();
    // SDL_QUIT names no window, yet the message must reach this one.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_TRUE(PumpUntil([] { return !ReceivedOf(WM_CLOSE).empty(); }));
    EXPECT_EQ(ReceivedOf(WM_CLOSE)[0].window, window);
    EXPECT_TRUE(WindowOfHandle(window) != nullptr) << "closing is the procedure's business, not the platform's";
}

TEST_F(Windows, ActivationCarriesTheMinimisedState) {
    // A hidden window receives no events of its own from X, so only the pushed ones arrive.
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(window, nullptr);
    receivedMessages.clear();
    const Uint8 changes[] = {SDL_WINDOWEVENT_MINIMIZED,    SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
                             SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN,
                             SDL_WINDOWEVENT_SHOWN};
    // Each of the seven changes must give one WM_ACTIVATE, even when the window is already in that
    // state. Hiding counts as minimised and showing as restored. The second change, a focus loss,
    // keeps the 1 in the high word because the window is still minimised; the fifth has 0 because
    // it was restored in between.
    for (Uint8 change : changes) PushWindowEvent(window, change);
    ASSERT_TRUE(PumpUntil([] { return ReceivedOf(WM_ACTIVATE).size() >= 7; }));
    // Losing the focus after being minimised must not look like a restore.
    const WPARAM expected[] = {
        MAKEWPARAM(WA_INACTIVE, 1), MAKEWPARAM(WA_INACTIVE, 1), MAKEWPARAM(WA_ACTIVE, 0), MAKEWPARAM(WA_ACTIVE, 0),
        MAKEWPARAM(WA_INACTIVE, 0), MAKEWPARAM(WA_INACTIVE, 1), MAKEWPARAM(WA_ACTIVE, 0),
    };
    std::vector<ReceivedMessage> activations = ReceivedOf(WM_ACTIVATE);
    // This must be fatal: the loop below indexes expected, which has seven entries.
    ASSERT_EQ(activations.size(), 7u);
    for (size_t index = 0; index < activations.size(); ++index)
        EXPECT_EQ(activations[index].wParam, expected[index]) << "activation " << index;
}

TEST_F(Windows, SizeIsReportedOnlyWhenItChanges) {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(window, nullptr);
    receivedMessages.clear();
    // The window already is 320 x 240, so this gives no message. The first 500 x 0 differs and
    // gives one; the second repeats it and gives none.
    PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 320, 240);
    PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 500, 0);
    PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 500, 0);
    // The close event marks the end: events are handled in order, so once WM_CLOSE is in, the
    // three size changes before it have been dealt with.
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(PumpUntil([] { return !ReceivedOf(WM_CLOSE).empty(); }));
    std::vector<ReceivedMessage> sizes = ReceivedOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(500, 0)) << "a height of 0 is passed on unchanged";
}

TEST_F(Windows, DestroyedWindowsQueuedMessagesDoNotReachItsSuccessor) {
    HWND first = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(first, nullptr);
    PushWindowEvent(first, SDL_WINDOWEVENT_SIZE_CHANGED, 123, 45);
    MSG peeked;
    // Peeking without removing turns the SDL event into a message that stays queued for the first
    // window when it is destroyed.
    ASSERT_TRUE(PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(peeked.message, (UINT)WM_SIZE);
    ASSERT_TRUE(DestroyWindow(first));

    receivedMessages.clear();
    HWND second = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(second, nullptr);
    // The test depends on this: with an equal handle, a leftover message would look as if it were
    // meant for the second window.
    EXPECT_EQ(second, first) << "the fixture expects the freed slot to be reused";
    PumpBriefly();
    // The second window may get a WM_SIZE of its own; only the stale 123 x 45 is ruled out.
    for (const ReceivedMessage& received : ReceivedOf(WM_SIZE)) EXPECT_NE(received.lParam, MAKELPARAM(123, 45));
}

TEST_F(Windows, QuitComesAfterQueuedMessagesAndHonoursNoRemove) {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(window, nullptr);
    PushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    MSG message;
    // This brings the close into the message queue before the quit is posted.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    PostQuitMessage(3);
    // The quit is already posted, but the queued WM_CLOSE still comes first, and PM_NOREMOVE
    // leaves it for the next call.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, (UINT)WM_CLOSE);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, (UINT)WM_CLOSE);
    EXPECT_EQ(message.hwnd, window);
    // TranslateMessage returns TRUE for key messages, which WM_CLOSE is not.
    EXPECT_FALSE(TranslateMessage(&message));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, (UINT)WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, (UINT)WM_QUIT);
    // The exit code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(DispatchMessageA(&message), 0);
    // Only one quit was posted, and nothing else is waiting for a hidden window.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) EXPECT_NE(message.message, (UINT)WM_QUIT);
}

TEST_F(Windows, MouseButtonsAndMotionArriveWithClientPositions) {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    // XTest takes root coordinates. The check below expects the same numbers in client
    // coordinates, which holds when the client area starts at the screen's origin.
    XTestFakeMotionEvent(injector, 0, 50, 60, CurrentTime);
    XFlush(injector);
    ASSERT_TRUE(PumpUntil([] { return !ReceivedOf(WM_MOUSEMOVE).empty(); }));
    // Showing the window may already have caused motion, so the last message is the one compared.
    EXPECT_EQ(ReceivedOf(WM_MOUSEMOVE).back().lParam, MAKELPARAM(50, 60));

    struct ButtonCase {
        unsigned int xButton;
        UINT down;
        UINT up;
    };
    // X numbers the middle button 2 and the right one 3.
    const ButtonCase buttons[] = {
        {Button1, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {Button3, WM_RBUTTONDOWN, WM_RBUTTONUP},
        {Button2, WM_MBUTTONDOWN, WM_MBUTTONUP},
    };
    for (const ButtonCase& button : buttons) {
        receivedMessages.clear();
        XTestFakeButtonEvent(injector, button.xButton, True, CurrentTime);
        XTestFakeButtonEvent(injector, button.xButton, False, CurrentTime);
        XFlush(injector);
        // The release is injected after the press, so once it has arrived the press can be
        // counted.
        ASSERT_TRUE(PumpUntil([&] { return !ReceivedOf(button.up).empty(); })) << "button " << button.xButton;
        ASSERT_EQ(ReceivedOf(button.down).size(), 1u) << "button " << button.xButton;
        EXPECT_EQ(ReceivedOf(button.down)[0].lParam, MAKELPARAM(50, 60));
        EXPECT_EQ(ReceivedOf(button.up)[0].lParam, MAKELPARAM(50, 60));
        EXPECT_EQ(ReceivedOf(button.down)[0].window, window);
    }
}

// The cursor is virtual: SetCursorPos moves no real pointer, and GetCursorPos
// adds to the stored position the relative motion seen since, but only while
// the cursor is hidden and the window has the focus.
TEST_F(Windows, CursorPositionIsThePositionSetPlusTheMotionSince) {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, 320, 240);
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    Window root = 0, child = 0;
    XQueryPointer(injector, DefaultRootWindow(injector), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);

    // Somewhere the pointer is not, so that a real move would show.
    const POINT elsewhere = {rootX + 57, rootY + 33};
    EXPECT_TRUE(SetCursorPos(elsewhere.x, elsewhere.y));
    POINT point = {};
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, elsewhere.x);
    EXPECT_EQ(point.y, elsewhere.y);
    int nowX = 0, nowY = 0;
    XQueryPointer(injector, DefaultRootWindow(injector), &root, &child, &nowX, &nowY, &windowX, &windowY, &mask);
    EXPECT_EQ(nowX, rootX) << "SetCursorPos moved the real pointer";
    EXPECT_EQ(nowY, rootY) << "SetCursorPos moved the real pointer";

    // Shown, the cursor does not follow the pointer's motion.
    EXPECT_TRUE(SetCursorPos(400, 300));
    XTestFakeRelativeMotionEvent(injector, 7, 5, CurrentTime);
    XFlush(injector);
    // That nothing happens cannot be waited for, so the motion gets a short time to arrive before
    // the position is read.
    PumpBriefly();
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 400);
    EXPECT_EQ(point.y, 300);

    ShowCursor(FALSE);
    EXPECT_TRUE(SDL_GetRelativeMouseMode()) << "a hidden cursor holds the pointer";
    // Motion counts only while the window has the focus, so injecting it earlier could lose some.
    ASSERT_TRUE(PumpUntil([] { return SDL_GetKeyboardFocus() != nullptr; }));
    XTestFakeRelativeMotionEvent(injector, 40, 0, CurrentTime);
    XTestFakeRelativeMotionEvent(injector, 0, 30, CurrentTime);
    XFlush(injector);
    // From 400,300 the two motions lead to 400 + 40 = 440 and 300 + 30 = 330.
    EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&point) && point.x == 440 && point.y == 330; }))
        << point.x << "," << point.y;
    // Once set again, only the motion after that counts.
    SetCursorPos(400, 300);
    // Setting the position must discard the earlier motion: 400 - 10 = 390, where keeping it would
    // give 430,330.
    XTestFakeRelativeMotionEvent(injector, -10, 0, CurrentTime);
    XFlush(injector);
    EXPECT_TRUE(PumpUntil([&] { return GetCursorPos(&point) && point.x == 390 && point.y == 300; }))
        << point.x << "," << point.y;
    ShowCursor(TRUE);
    EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "a shown cursor lets the pointer go";
}

TEST_F(Windows, ShowCursorKeepsTheDisplayCount) {
    struct Step {
        BOOL show;
        int count;
    };
    // The count starts at 0 and the cursor is visible from 0 up. After two hides it is -2, so the
    // first show only reaches -1 and the cursor stays hidden; the second brings it back. The extra
    // show to 1 means that one hide, back to 0, does not hide it.
    const Step steps[] = {{FALSE, -1}, {FALSE, -2}, {TRUE, -1}, {TRUE, 0}, {TRUE, 1}, {FALSE, 0}, {FALSE, -1}};
    for (const Step& step : steps) {
        EXPECT_EQ(ShowCursor(step.show), step.count);
        // SDL_QUERY reads SDL's own cursor state without changing it.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.count >= 0 ? SDL_ENABLE : SDL_DISABLE) << "count " << step.count;
    }
}

}  // namespace
