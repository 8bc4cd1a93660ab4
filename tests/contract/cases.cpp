// tests/contract/cases.cpp -- the contract of platform/win32.h the shell relies on, one source for every layer
//
// Each case runs on the scripted layer, on the SDL layer under Xvfb with real
// X input, and cross-built for Windows under Wine, the reference for what
// Win32 does. A window procedure records what it receives, as the shell's
// WindowProc would see it, and passes everything on to DefWindowProcA.
#include "platform/rules/key_messages.h"
#include "tests/contract/check.h"
#include "tests/contract/driver.h"

#include <chrono>
#include <functional>
#include <vector>

// Names the Windows headers have and our own header has no use for.
#ifndef WM_SYSCOMMAND
#define WM_SYSCOMMAND 0x0112
#endif
#ifndef SC_KEYMENU
#define SC_KEYMENU 0xF100
#endif

namespace {

const char caseClass[] = "ContractCase";
const char caseTitle[] = "Velkarin contract";

// The client size the shell asks for, and the two it is resized to.
enum { requestedWidth = 800, requestedHeight = 600 };

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Received> received;

// What TranslateMessage answered for each message the pump took, in order.
struct Translated {
    UINT message;
    bool nonzero;
};
std::vector<Translated> translated;

// Alt released on its own, or F10, makes DefWindowProcA enter the menu mode
// (SC_KEYMENU), a modal loop that waits for the next key; the cases record
// that it was asked for and go on, as a window with no menu loses nothing.
// A close request is answered as the shell answers it, without passing it on
// (Win32's default handling would destroy the window).
LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(Received{window, message, wParam, lParam});
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) return 0;
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// 0 to 3 for WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP.
int KeyKindIndex(UINT message) {
    switch (message) {
    case WM_KEYDOWN: return 0;
    case WM_KEYUP: return 1;
    case WM_SYSKEYDOWN: return 2;
    default: return 3;
    }
}

// The messages the shell's procedure acts on or whose order it relies on.
bool ShellWatches(UINT message) {
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CLOSE: return true;
    default: return IsKeyMessage(message);
    }
}

const char* MessageName(UINT message) {
    switch (message) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_SIZE: return "WM_SIZE";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_KEYUP: return "WM_KEYUP";
    case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP: return "WM_SYSKEYUP";
    default: return "other";
    }
}

// The watched messages received since index from, each with its parameters;
// only those of window when one is named.
std::vector<Received> WatchedSince(size_t from, HWND window = nullptr) {
    std::vector<Received> watched;
    for (size_t index = from; index < received.size(); ++index)
        if (ShellWatches(received[index].message) && (!window || received[index].window == window))
            watched.push_back(received[index]);
    return watched;
}

std::string Described(const std::vector<Received>& messages) {
    std::string text;
    for (const Received& message : messages) {
        if (!text.empty()) text += ", ";
        text += MessageName(message.message);
        if (message.message == WM_SIZE)
            text += "(" + Shown(LOWORD(message.lParam)) + "x" + Shown(HIWORD(message.lParam)) + ")";
        else if (message.message == WM_ACTIVATE)
            text += "(" + Shown(LOWORD(message.wParam)) + "," + Shown(HIWORD(message.wParam)) + ")";
        else if (IsKeyMessage(message.message))
            text += "(" + Shown(unsigned(message.wParam)) + ")";
    }
    return "[" + text + "]";
}

// Position of the first message of kind in messages, or -1.
int IndexOf(const std::vector<Received>& messages, UINT kind, size_t from = 0) {
    for (size_t index = from; index < messages.size(); ++index)
        if (messages[index].message == kind) return int(index);
    return -1;
}

int CountOf(const std::vector<Received>& messages, UINT kind) {
    int count = 0;
    for (const Received& message : messages) count += message.message == kind;
    return count;
}

// The shell's windowActive as its procedure would have it after these messages.
bool WindowActiveAfter(const std::vector<Received>& messages, bool before) {
    bool active = before;
    for (const Received& message : messages)
        if (message.message == WM_ACTIVATE) active = HIWORD(message.wParam) == 0;
    return active;
}

// Takes and dispatches messages as the shell's loop does until done() holds;
// false when it did not within a generous bound (which only keeps a broken
// layer from hanging the case, it measures nothing).
bool PumpUntil(const std::function<bool()>& done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            translated.push_back(Translated{message.message, TranslateMessage(&message) != 0});
            DispatchMessageA(&message);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        DriverIdle();
    }
}

// Pumps for a short while, for messages that may or may not come.
void PumpBriefly() {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    PumpUntil([&] { return std::chrono::steady_clock::now() > end; });
}

ATOM RegisterCaseClass(LPCSTR name) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = DriverInstance();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassExA(&windowClass);
}

// The two kinds of render window the shell makes.
struct WindowKind {
    const char* name;
    DWORD extendedStyle;
    DWORD style;
};
const WindowKind framedWindow = {"framed", WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, WS_OVERLAPPEDWINDOW};
const WindowKind popupWindow = {"popup", WS_EX_APPWINDOW, WS_POPUP};

// Creates a window as CreateRenderWindow does: client size asked for
// through AdjustWindowRectEx, at (0, 0).
HWND CreateCaseWindow(const WindowKind& kind) {
    RECT rect = {0, 0, requestedWidth, requestedHeight};
    AdjustWindowRectEx(&rect, kind.style, FALSE, kind.extendedStyle);
    return CreateWindowExA(kind.extendedStyle, caseClass, caseTitle, kind.style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                           0, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, DriverInstance(),
                           nullptr);
}

// Shows the window, brings it to the front and gives it the focus, as the
// shell does, then waits until a key would reach it.
HWND OpenShownWindow(const WindowKind& kind) {
    HWND window = CreateCaseWindow(kind);
    REQUIRE(window != nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    PumpBriefly();
    REQUIRE_MSG(GetFocus() == window, "the shown window has no keyboard focus");
    return window;
}

void OpenCase() {
    REQUIRE(RegisterCaseClass(caseClass) != 0);
    received.clear();
    translated.clear();
}

// The key messages for virtualKey received since index from.
std::vector<Received> KeyMessagesOf(BYTE virtualKey, size_t from) {
    std::vector<Received> keys;
    for (size_t index = from; index < received.size(); ++index)
        if (IsKeyMessage(received[index].message) && received[index].wParam == virtualKey)
            keys.push_back(received[index]);
    return keys;
}

// Every key message received since index from, whatever its key.
std::vector<Received> AllKeyMessagesSince(size_t from) {
    std::vector<Received> keys;
    for (size_t index = from; index < received.size(); ++index)
        if (IsKeyMessage(received[index].message)) keys.push_back(received[index]);
    return keys;
}

// Presses key and keeps it held until its key-down has arrived; the index
// of the received messages from which on its messages are looked for.
size_t HoldKey(BYTE key) {
    size_t mark = received.size();
    DriverKey(key, true);
    REQUIRE_MSG(PumpUntil([&] { return !KeyMessagesOf(key, mark).empty(); }), "no key-down for " + Shown(int(key)));
    return mark;
}

// Creation, showing, the focus and destruction: the order in which the
// procedure hears of them, inside the calls, for one kind of window.
void CheckCreationAndDestruction(const WindowKind& kind) {
    OpenCase();
    HWND window = CreateCaseWindow(kind);
    REQUIRE(window != nullptr);
    std::vector<Received> duringCreation = WatchedSince(0);
    size_t mark = received.size();
    ShowWindow(window, SW_SHOW);
    std::vector<Received> duringShow = WatchedSince(mark);
    mark = received.size();
    SetForegroundWindow(window);
    std::vector<Received> duringForeground = WatchedSince(mark);
    mark = received.size();
    SetFocus(window);
    std::vector<Received> duringFocus = WatchedSince(mark);
    NoteProgress(std::string(kind.name) + " CreateWindowExA " + Described(duringCreation));
    NoteProgress(std::string(kind.name) + " ShowWindow " + Described(duringShow));
    NoteProgress(std::string(kind.name) + " SetForegroundWindow " + Described(duringForeground));
    NoteProgress(std::string(kind.name) + " SetFocus " + Described(duringFocus));

    // The procedure hears of the window first through WM_CREATE, inside the
    // creation; a hidden window is neither active nor focused.
    REQUIRE(!duringCreation.empty());
    CHECK_EQ(duringCreation[0].message, UINT(WM_CREATE));
    CHECK_EQ(duringCreation[0].window, window);
    CHECK_EQ(CountOf(duringCreation, WM_ACTIVATE), 0);
    CHECK_EQ(CountOf(duringCreation, WM_SETFOCUS), 0);

    // By the time ShowWindow returns, WM_SIZE has told the client size that
    // GetClientRect reports: a popup is told inside the creation, a framed
    // window when it is first shown.
    RECT client = {};
    CHECK(GetClientRect(window, &client));
    std::vector<Received> upToShow = duringCreation;
    upToShow.insert(upToShow.end(), duringShow.begin(), duringShow.end());
    int size = IndexOf(upToShow, WM_SIZE);
    REQUIRE_MSG(size >= 0, "no WM_SIZE by the end of ShowWindow");
    CHECK_EQ(LOWORD(upToShow[size].lParam), WORD(client.right));
    CHECK_EQ(HIWORD(upToShow[size].lParam), WORD(client.bottom));
    // (Win32 tells a framed window its size only when it is first shown; the
    // SDL layer tells it at creation already, which the shell does not mind.)
    if (kind.style & WS_POPUP)
        CHECK_MSG(IndexOf(duringCreation, WM_SIZE) > 0, "a popup hears its size inside CreateWindowExA");

    // Showing activates: WM_ACTIVATE, active and not minimised, inside ShowWindow.
    int activation = IndexOf(duringShow, WM_ACTIVATE);
    REQUIRE_MSG(activation >= 0, "ShowWindow did not activate the window");
    CHECK(LOWORD(duringShow[activation].wParam) != WA_INACTIVE);
    CHECK_EQ(HIWORD(duringShow[activation].wParam), 0);
    CHECK(WindowActiveAfter(upToShow, false));

    // The focus comes once, after the activation: from the activation itself
    // or from SetFocus, and never twice.
    std::vector<Received> all = WatchedSince(0);
    int focus = IndexOf(all, WM_SETFOCUS);
    CHECK_MSG(focus > IndexOf(all, WM_ACTIVATE), Described(all));
    CHECK_EQ(CountOf(all, WM_SETFOCUS), 1);
    CHECK_EQ(CountOf(all, WM_KILLFOCUS), 0);
    CHECK_EQ(GetFocus(), window);
    CHECK_EQ(CountOf(duringForeground, WM_ACTIVATE), 0);

    // Destruction: the window is deactivated and loses the focus before its
    // WM_DESTROY, the last message it hears; nothing more comes afterwards.
    PumpBriefly();
    mark = received.size();
    CHECK(DestroyWindow(window));
    std::vector<Received> duringDestroy = WatchedSince(mark);
    NoteProgress(std::string(kind.name) + " DestroyWindow " + Described(duringDestroy));
    REQUIRE(!duringDestroy.empty());
    CHECK_EQ(duringDestroy.back().message, UINT(WM_DESTROY));
    CHECK_EQ(CountOf(duringDestroy, WM_DESTROY), 1);
    int lostFocus = IndexOf(duringDestroy, WM_KILLFOCUS);
    CHECK_MSG(lostFocus >= 0, "the focused window is told it loses the focus");
    int deactivation = IndexOf(duringDestroy, WM_ACTIVATE);
    CHECK_MSG(deactivation >= 0, "the active window is told it is deactivated");
    if (deactivation >= 0) CHECK_EQ(LOWORD(duringDestroy[deactivation].wParam), WORD(WA_INACTIVE));
    CHECK(GetFocus() != window);
    mark = received.size();
    PumpBriefly();
    CHECK_EQ(WatchedSince(mark).size(), size_t(0));
}

}  // namespace

CONTRACT_CASE(FramedWindowCreationShowFocusAndDestruction) { CheckCreationAndDestruction(framedWindow); }

CONTRACT_CASE(PopupWindowCreationShowFocusAndDestruction) { CheckCreationAndDestruction(popupWindow); }

CONTRACT_CASE(ProcedureRefusingCreationGetsNoWindow) {
    // WM_CREATE answered with -1 refuses the window: CreateWindowExA gives
    // null and the class has no window left.
    WNDCLASSEXA refusing = {};
    refusing.cbSize = sizeof refusing;
    refusing.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        received.push_back(Received{window, message, wParam, lParam});
        if (message == WM_CREATE) return -1;
        return DefWindowProcA(window, message, wParam, lParam);
    };
    refusing.hInstance = DriverInstance();
    refusing.lpszClassName = "Refusing";
    REQUIRE(RegisterClassExA(&refusing) != 0);
    CHECK(CreateWindowExA(0, "Refusing", caseTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                          DriverInstance(), nullptr) == nullptr);
    CHECK_EQ(CountOf(received, WM_CREATE), 1);
    CHECK(UnregisterClassA("Refusing", DriverInstance()));
}

CONTRACT_CASE(ClassNamesIgnoreCaseAndRegisterOnce) {
    REQUIRE(RegisterCaseClass(caseClass) != 0);
    CHECK_EQ(RegisterCaseClass(caseClass), ATOM(0));
    CHECK_MSG(RegisterCaseClass("CONTRACTCASE") == 0, "a class name in other letters names the same class");
    // The same class by any case: a window of it, and a refused unregistration while it has one.
    HWND window = CreateWindowExA(0, "contractcase", caseTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  DriverInstance(), nullptr);
    CHECK(window != nullptr);
    if (window) {
        CHECK_MSG(!UnregisterClassA(caseClass, DriverInstance()), "a class with a window stays registered");
        CHECK(DestroyWindow(window));
    }
    CHECK(UnregisterClassA("ContractCASE", DriverInstance()));
    CHECK(!UnregisterClassA(caseClass, DriverInstance()));
    CHECK(CreateWindowExA(0, caseClass, caseTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                          DriverInstance(), nullptr) == nullptr);
    // A name never registered is no class either; a destroyed window is no window.
    CHECK(!UnregisterClassA("NoSuchClass", DriverInstance()));
    CHECK(CreateWindowExA(0, "NoSuchClass", caseTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                          DriverInstance(), nullptr) == nullptr);
    if (window) CHECK_MSG(!DestroyWindow(window), "a window is destroyed once");
    // Gone, it can be registered again, as every re-creation of the render window does,
    // and has windows again.
    CHECK(RegisterCaseClass(caseClass) != 0);
    HWND again = CreateWindowExA(0, caseClass, caseTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 DriverInstance(), nullptr);
    CHECK(again != nullptr);
    if (again) CHECK(DestroyWindow(again));
}

CONTRACT_CASE(KeyDownAndUpReachTheFocusedWindow) {
    OpenCase();
    HWND window = OpenShownWindow(framedWindow);
    // The keys the program reads, and others a user may press among them.
    const BYTE keys[] = {'A',      'H',     'L',      '1',       '3',   VK_LEFT,    VK_UP,    VK_RIGHT,  VK_DOWN,
                         VK_PRIOR, VK_NEXT, VK_SHIFT, VK_ESCAPE, VK_F1, VK_CONTROL, VK_SPACE, VK_RETURN, VK_OEM_MINUS};
    for (BYTE key : keys) {
        size_t mark = received.size();
        DriverKey(key, true);
        DriverKey(key, false);
        bool both = PumpUntil([&] { return KeyMessagesOf(key, mark).size() >= 2; });
        std::vector<Received> messages = KeyMessagesOf(key, mark);
        REQUIRE_MSG(both, "key " + Shown(int(key)) + ": " + Described(messages));
        CHECK_EQ(messages.size(), size_t(2));
        CHECK_EQ(messages[0].message, UINT(WM_KEYDOWN));
        CHECK_EQ(messages[0].window, window);
        CHECK_EQ(messages[0].lParam & keyRepeatCountMask, LPARAM(1));
        CHECK_EQ(messages[0].lParam & (keyWasDownBit | keyReleasedBit | keyAltHeldBit), LPARAM(0));
        CHECK_EQ(messages[1].message, UINT(WM_KEYUP));
        CHECK_EQ(messages[1].lParam & (keyWasDownBit | keyReleasedBit), keyWasDownBit | keyReleasedBit);
        CHECK_MSG(AllKeyMessagesSince(mark).size() == 2, "key " + Shown(int(key)) + " makes no other key message");
    }
}

CONTRACT_CASE(HeldKeyRepeatsItsKeyDownThenOneKeyUp) {
    OpenCase();
    OpenShownWindow(framedWindow);
    size_t mark = received.size();
    DriverKey('R', true);
    bool repeated = PumpUntil([&] {
        int repeats = 0;
        for (const Received& key : KeyMessagesOf('R', mark))
            repeats += key.message == WM_KEYDOWN && (key.lParam & keyWasDownBit) != 0;
        return repeats >= 2;
    });
    DriverKey('R', false);
    REQUIRE_MSG(repeated, "no auto-repeat: " + Described(KeyMessagesOf('R', mark)));
    REQUIRE(PumpUntil([&] { return CountOf(KeyMessagesOf('R', mark), WM_KEYUP) >= 1; }));
    PumpBriefly();
    std::vector<Received> keys = KeyMessagesOf('R', mark);
    CHECK_EQ(keys.front().message, UINT(WM_KEYDOWN));
    CHECK_MSG((keys.front().lParam & keyWasDownBit) == 0, "the first press is not a repeat");
    CHECK_EQ(keys.back().message, UINT(WM_KEYUP));
    CHECK_EQ(CountOf(keys, WM_KEYUP), 1);
    CHECK_EQ(CountOf(keys, WM_SYSKEYDOWN) + CountOf(keys, WM_SYSKEYUP), 0);
    CHECK_MSG(AllKeyMessagesSince(mark).size() == keys.size(), "only R's messages came");
}

CONTRACT_CASE(AltAndF10AreSystemKeys) {
    OpenCase();
    OpenShownWindow(framedWindow);
    size_t mark = received.size();
    // Alt with a key, then F10 alone, then a plain key. Of the key-ups while
    // Alt is held only the first is a system key-up, so Alt let go after
    // Alt+L is a plain WM_KEYUP, as Win32 has it.
    const struct {
        BYTE key;
        bool down;
    } presses[] = {{VK_MENU, true}, {'L', true},     {'L', false}, {VK_MENU, false},
                   {VK_F10, true},  {VK_F10, false}, {'T', true},  {'T', false}};
    for (const auto& press : presses) DriverKey(press.key, press.down);
    auto keyMessages = [&] {
        std::vector<Received> keys;
        for (const Received& message : WatchedSince(mark))
            if (IsKeyMessage(message.message)) keys.push_back(message);
        return keys;
    };
    REQUIRE_MSG(PumpUntil([&] { return keyMessages().size() >= 8; }), Described(keyMessages()));
    PumpBriefly();
    const struct {
        UINT message;
        BYTE key;
        bool altBit;
    } expected[] = {
        {WM_SYSKEYDOWN, VK_MENU, true}, {WM_SYSKEYDOWN, 'L', true},     {WM_SYSKEYUP, 'L', true},
        {WM_KEYUP, VK_MENU, false},     {WM_SYSKEYDOWN, VK_F10, false}, {WM_SYSKEYUP, VK_F10, false},
        {WM_KEYDOWN, 'T', false},       {WM_KEYUP, 'T', false},
    };
    std::vector<Received> keys = keyMessages();
    NoteProgress("system keys " + Described(keys));
    REQUIRE_MSG(keys.size() == 8, Described(keys));
    for (size_t index = 0; index < keys.size(); ++index) {
        CHECK_EQ(keys[index].message, expected[index].message);
        CHECK_EQ(keys[index].wParam, WPARAM(expected[index].key));
        // The Alt bit on Alt's own release is the one place Wine is allowed its own
        // answer; our layers clear it, as the context code of a WM_KEYUP.
        if (index != 3 || std::string(DriverName()) != "wine")
            CHECK_EQ((keys[index].lParam & keyAltHeldBit) != 0, expected[index].altBit);
    }
}

CONTRACT_CASE(AltF4ThroughTheDefaultProcedureAsksToClose) {
    OpenCase();
    HWND window = OpenShownWindow(framedWindow);
    size_t mark = received.size();
    DriverKey(VK_MENU, true);
    DriverKey(VK_F4, true);
    DriverKey(VK_F4, false);
    DriverKey(VK_MENU, false);
    REQUIRE_MSG(PumpUntil([&] { return CountOf(WatchedSince(mark), WM_CLOSE) >= 1; }), Described(WatchedSince(mark)));
    PumpBriefly();
    std::vector<Received> watched = WatchedSince(mark);
    NoteProgress("Alt+F4 " + Described(watched));
    int f4 = -1;
    for (size_t index = 0; index < watched.size() && f4 < 0; ++index)
        if (watched[index].message == WM_SYSKEYDOWN && watched[index].wParam == VK_F4) f4 = int(index);
    REQUIRE_MSG(f4 >= 0, "Alt+F4 is a system key");
    // The default handling of the key-down asks at once, before the key-up.
    CHECK_MSG(IndexOf(watched, WM_CLOSE) == f4 + 1, "the close request follows the key-down: " + Described(watched));
    CHECK_EQ(CountOf(watched, WM_CLOSE), 1);
    CHECK_EQ(watched[IndexOf(watched, WM_CLOSE)].window, window);
    // Closing is the procedure's business: the window is still there.
    RECT client;
    CHECK(GetClientRect(window, &client));
}

CONTRACT_CASE(F4WithoutAltIsAPlainKeyAndDoesNotClose) {
    OpenCase();
    OpenShownWindow(framedWindow);
    size_t mark = received.size();
    DriverKey(VK_F4, true);
    DriverKey(VK_F4, false);
    REQUIRE(PumpUntil([&] { return KeyMessagesOf(VK_F4, mark).size() >= 2; }));
    PumpBriefly();
    std::vector<Received> keys = KeyMessagesOf(VK_F4, mark);
    CHECK_EQ(keys.front().message, UINT(WM_KEYDOWN));
    CHECK_EQ(CountOf(WatchedSince(mark), WM_CLOSE), 0);
}

CONTRACT_CASE(TranslateMessageIsNonzeroForTheFourKeyMessages) {
    OpenCase();
    HWND window = OpenShownWindow(framedWindow);
    translated.clear();
    const struct {
        BYTE key;
        bool down;
    } presses[] = {{'A', true},     {'A', false}, {VK_F1, true}, {VK_F1, false},
                   {VK_MENU, true}, {'L', true},  {'L', false},  {VK_MENU, false}};
    for (const auto& press : presses) DriverKey(press.key, press.down);
    auto keyCount = [&] {
        int count = 0;
        for (const Translated& entry : translated) count += IsKeyMessage(entry.message);
        return count;
    };
    REQUIRE(PumpUntil([&] { return keyCount() >= 8; }));
    // Documented: nonzero for WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN and
    // WM_SYSKEYUP whether or not a character comes of it.
    int seen[4] = {};
    for (const Translated& entry : translated) {
        if (!IsKeyMessage(entry.message)) continue;
        CHECK_MSG(entry.nonzero, std::string(MessageName(entry.message)) + " translates to nonzero");
        ++seen[KeyKindIndex(entry.message)];
    }
    for (int kind = 0; kind < 4; ++kind) CHECK_MSG(seen[kind] > 0, "every kind of key message came: " + Shown(kind));

    // Messages that are not key messages translate to zero.
    const UINT others[] = {WM_SIZE, WM_ACTIVATE, WM_CLOSE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_NULL};
    for (UINT other : others) {
        MSG message = {};
        message.hwnd = window;
        message.message = other;
        CHECK_MSG(TranslateMessage(&message) == 0, MessageName(other) + std::string(" ") + Shown(other));
    }
    MSG keyUp = {};
    keyUp.hwnd = window;
    keyUp.message = WM_KEYUP;
    keyUp.wParam = 'Q';
    keyUp.lParam = 1 | keyWasDownBit | keyReleasedBit;
    CHECK(TranslateMessage(&keyUp) != 0);
}

CONTRACT_CASE(ResizingSendsWmSizeWithTheNewClientSize) {
    OpenCase();
    HWND window = OpenShownWindow(framedWindow);
    const struct { int width, height; } sizes[] = {{640, 480}, {300, 200}, {720, 540}};  // within the 800 x 600 screen
    for (const auto& size : sizes) {
        size_t mark = received.size();
        DriverResize(window, size.width, size.height);
        auto told = [&] {
            std::vector<Received> watched = WatchedSince(mark);
            for (const Received& message : watched)
                if (message.message == WM_SIZE && message.window == window && LOWORD(message.lParam) == size.width &&
                    HIWORD(message.lParam) == size.height)
                    return true;
            return false;
        };
        CHECK_MSG(PumpUntil(told), Shown(size.width) + "x" + Shown(size.height) + ": " + Described(WatchedSince(mark)));
        RECT client = {};
        CHECK(GetClientRect(window, &client));
        CHECK_EQ(client.right, LONG(size.width));
        CHECK_EQ(client.bottom, LONG(size.height));
    }
}

CONTRACT_CASE(MinimiseAndRestoreCarryTheMinimisedFlag) {
    OpenCase();
    // A desktop always has another window to activate when one is minimised.
    HWND background = CreateWindowExA(0, caseClass, "Background", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr,
                                      DriverInstance(), nullptr);
    REQUIRE(background != nullptr);
    ShowWindow(background, SW_SHOW);
    HWND window = OpenShownWindow(framedWindow);
    RECT shownClient = {};
    CHECK(GetClientRect(window, &shownClient));
    size_t mark = received.size();
    DriverMinimise(window);
    // Win32 activates the next window when one is minimised (ShowWindow,
    // SW_MINIMIZE), so the minimised one hears WM_ACTIVATE, inactive, with the
    // minimised flag in its high word. Wine on an X server without a window
    // manager keeps the minimised window active and sends no WM_ACTIVATE at
    // all (only WM_KILLFOCUS and WM_SIZE 0 x 0); there only the restore is checked.
    bool wineKeepsItActive = std::string(DriverName()) == "wine";
    if (!wineKeepsItActive)
        CHECK_MSG(PumpUntil([&] { return !WindowActiveAfter(WatchedSince(mark, window), true); }),
                  "minimised: " + Described(WatchedSince(mark, window)));
    PumpBriefly();
    std::vector<Received> minimising = WatchedSince(mark, window);
    NoteProgress("minimise " + Described(minimising));
    if (!wineKeepsItActive) CHECK_MSG(!WindowActiveAfter(minimising, true), "the last WM_ACTIVATE says minimised");

    mark = received.size();
    DriverRestore(window);
    CHECK_MSG(PumpUntil([&] { return WindowActiveAfter(WatchedSince(mark, window), false); }),
              "restored: " + Described(WatchedSince(mark, window)));
    PumpBriefly();
    std::vector<Received> restoring = WatchedSince(mark, window);
    NoteProgress("restore " + Described(restoring));
    CHECK_MSG(WindowActiveAfter(restoring, false), "the last WM_ACTIVATE says not minimised");
    // After the restore the client area is the one it had.
    RECT client = {};
    CHECK(GetClientRect(window, &client));
    CHECK_EQ(client.right, shownClient.right);
    CHECK_EQ(client.bottom, shownClient.bottom);
}

CONTRACT_CASE(KeyReleasedWhileAnotherWindowHasTheFocusIsNotReleased) {
    OpenCase();
    HWND window = OpenShownWindow(framedWindow);
    size_t heldThrough = HoldKey(VK_DOWN);
    size_t mark = HoldKey('H');
    DriverFocusElsewhere(window);
    CHECK_MSG(PumpUntil([&] { return GetFocus() != window; }), "the focus went to the other window");
    // Losing the focus releases nothing.
    PumpBriefly();
    CHECK_EQ(CountOf(KeyMessagesOf(VK_DOWN, heldThrough), WM_KEYUP), 0);
    CHECK_EQ(CountOf(KeyMessagesOf('H', mark), WM_KEYUP), 0);
    DriverKey('H', false);
    PumpBriefly();
    std::vector<Received> afterwards = WatchedSince(mark);
    NoteProgress("focus elsewhere " + Described(afterwards));
    // The release reached the other window; ours hears no key-up for H, and
    // losing the activation to another window is not being minimised.
    CHECK_EQ(CountOf(KeyMessagesOf('H', mark), WM_KEYUP), 0);
    CHECK(WindowActiveAfter(afterwards, true));
    DriverFocusBack(window);
    CHECK_MSG(PumpUntil([&] { return GetFocus() == window; }), "the focus came back");
    // A key held all along and released once the focus is back is released here.
    size_t back = received.size();
    DriverKey(VK_DOWN, false);
    CHECK_MSG(PumpUntil([&] { return CountOf(KeyMessagesOf(VK_DOWN, back), WM_KEYUP) > 0; }),
              "Down, released after the focus came back, never read released");
    std::vector<Received> downKeys = KeyMessagesOf(VK_DOWN, back);
    if (IndexOf(downKeys, WM_KEYUP) >= 0) CHECK_EQ(downKeys[IndexOf(downKeys, WM_KEYUP)].window, window);
    CHECK_EQ(CountOf(KeyMessagesOf('H', mark), WM_KEYUP), 0);
}

CONTRACT_CASE(KeyHeldAcrossRecreationIsReleasedInTheNewWindow) {
    OpenCase();
    HWND first = OpenShownWindow(framedWindow);
    size_t mark = HoldKey('H');
    // The shell's F1: a full tear-down and creation while the key stays held.
    CHECK(DestroyWindow(first));
    CHECK(UnregisterClassA(caseClass, DriverInstance()));
    REQUIRE(RegisterCaseClass(caseClass) != 0);
    HWND second = OpenShownWindow(popupWindow);
    size_t recreated = received.size();
    DriverKey('H', false);
    bool released = PumpUntil([&] { return CountOf(KeyMessagesOf('H', recreated), WM_KEYUP) > 0; });
    std::vector<Received> keys = KeyMessagesOf('H', mark);
    NoteProgress("H across re-creation " + Described(keys));
    REQUIRE_MSG(released, "the release never arrived: " + Described(keys));
    std::vector<Received> afterRecreation = KeyMessagesOf('H', recreated);
    CHECK_EQ(afterRecreation[IndexOf(afterRecreation, WM_KEYUP)].window, second);
    // Nothing told either window that H went up before it did.
    CHECK_EQ(CountOf(keys, WM_KEYUP), 1);
}

CONTRACT_CASE(ShowCursorCountsItsDisplayCount) {
    // The count starts at 0 (a mouse is installed): shown while it is not negative.
    const struct {
        BOOL show;
        int count;
    } steps[] = {{FALSE, -1}, {FALSE, -2}, {TRUE, -1}, {TRUE, 0}, {TRUE, 1}, {FALSE, 0}};
    for (const auto& step : steps) CHECK_EQ(ShowCursor(step.show), step.count);
}

CONTRACT_CASE(SetCursorPosIsWhatGetCursorPosReports) {
    // As the shell does it: with its window shown. (Wine on Xvfb answered
    // GetCursorPos with (0, 0) after SetCursorPos while the process had no
    // window yet; Win32 documents no such dependence.)
    OpenCase();
    OpenShownWindow(popupWindow);
    const POINT places[] = {{400, 300}, {10, 20}, {799, 599}, {0, 0}};
    for (const POINT& place : places) {
        CHECK(SetCursorPos(place.x, place.y));
        POINT reported = {-1, -1};
        CHECK(GetCursorPos(&reported));
        CHECK_EQ(reported.x, place.x);
        CHECK_EQ(reported.y, place.y);
    }
}

CONTRACT_CASE(ChangeDisplaySettingsAcceptsListedSizesOnly) {
    // The test screens are 800 x 600: that size is a mode, a made-up one is not.
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = 16;
    mode.dmPelsWidth = 12345;
    mode.dmPelsHeight = 678;
    CHECK_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), LONG(DISP_CHANGE_BADMODE));
    mode.dmPelsWidth = requestedWidth;
    mode.dmPelsHeight = requestedHeight;
    CHECK_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), LONG(DISP_CHANGE_SUCCESSFUL));
    // Back to the desktop: no request, no flags.
    CHECK_EQ(ChangeDisplaySettingsA(nullptr, 0), LONG(DISP_CHANGE_SUCCESSFUL));
}
