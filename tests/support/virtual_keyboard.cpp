// tests/support/virtual_keyboard.cpp -- the client side of zwp_virtual_keyboard_v1 (a US keymap from xkbcommon) and of KWin's fake input
#include "tests/support/virtual_keyboard.h"

#include "tests/support/seat_input.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The protocol's two interfaces, declared from its definition: the manager
// creates a keyboard for a seat; the keyboard takes a keymap, then keys.
extern const wl_interface virtualKeyboardInterface;

// One entry for each argument of the "on" signature: the seat passed in, then the interface of the
// keyboard being created.
const wl_interface* createTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
// One null for each argument that is not a typed object; modifiers, with four arguments, needs the
// full length.
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};

const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};

// Requests are sent by their index in this table, which KeyboardRequest repeats. The modifiers
// entry holds place 2 although no code here sends it, so that destroy stays 3.
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes},
    {"key", "uuu", noTypes},
    {"modifiers", "uuuu", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};

enum KeyboardRequest : uint32_t { keymapRequest = 0, keyRequest = 1, destroyRequest = 3 };
const uint32_t createRequest = 0;
const uint32_t keymapFormatXkbV1 = 1;

// The text of the default rules' keymap (evdev, pc105, us) in a sealed-off memory file.
int KeymapFile(uint32_t* size) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr) return -1;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // Each step yields null or -1 when the one before it failed, so a single path at the end
    // releases whatever was made.
    char* text = keymap == nullptr ? nullptr : xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    int file = text == nullptr ? -1 : memfd_create("velkarin-test-keymap", MFD_CLOEXEC);
    if (file >= 0) {
        // The protocol's size counts the terminating zero.
        size_t length = std::strlen(text) + 1;
        // A short write counts as failure too, because the compositor would read a truncated
        // keymap. *size means something only when the returned descriptor is not negative.
        if (write(file, text, length) != ssize_t(length)) {
            close(file);
            file = -1;
        }
        *size = uint32_t(length);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return file;
}

uint32_t Milliseconds() {
    using namespace std::chrono;
    // The cut to 32 bits wraps about every 49.7 days. The steady clock keeps the times from
    // jumping with the wall clock.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Owns the connection; fake decides which protocol's requests the keyboard proxy understands.
struct VirtualKeyboard {
    wl_display* display = nullptr;
    wl_proxy* keyboard = nullptr;
    bool fake = false;  // KWin's fake input, not a virtual keyboard
};

// Uses KWin's fake input only where the compositor offers no virtual keyboard manager, and
// otherwise needs both a seat and the manager. Either way a roundtrip ends the setup: it fails
// when the compositor answered with a protocol error, so a returned keyboard has been accepted.
// The failing branches set *why and fall through to the one disconnect at the end.
VirtualKeyboard* PlugVirtualKeyboard(const std::string& runtimeFolder, const std::string& socket, std::string* why) {
    // An absolute socket path needs no XDG_RUNTIME_DIR.
    wl_display* display = wl_display_connect((runtimeFolder + "/" + socket).c_str());
    if (display == nullptr) {
        *why = "cannot connect to the compositor at " + runtimeFolder + "/" + socket;
        return nullptr;
    }
    SeatInput globals = BindSeatInput(display, &managerInterface);
    uint32_t size = 0;
    int keymap = -1;
    if (globals.manager == nullptr && globals.fakeInput != nullptr) {
        // The bound global itself serves as the keyboard here, so this way needs neither a seat
        // nor a keymap.
        VirtualKeyboard* plugged = new VirtualKeyboard{display, globals.fakeInput, true};
        wl_proxy_marshal(plugged->keyboard, fakeAuthenticate, "velkarin-tests", "keys of the program's tests");
        if (wl_display_roundtrip(display) >= 0) return plugged;
        *why = "kwin refused its fake input";
        delete plugged;
    } else if (globals.seat == nullptr || globals.manager == nullptr) {
        *why = globals.seat == nullptr ? "the compositor has no seat"
                                       : "the compositor offers this client neither zwp_virtual_keyboard_manager_v1 "
                                         "nor org_kde_kwin_fake_input version 4";
    } else if ((keymap = KeymapFile(&size)) < 0) {
        *why = "xkbcommon made no US keymap";
    } else {
        VirtualKeyboard* plugged = new VirtualKeyboard;
        plugged->display = display;
        // The null holds the place of the new object's id, which libwayland fills in.
        plugged->keyboard = wl_proxy_marshal_constructor(globals.manager, createRequest, &virtualKeyboardInterface,
                                                         globals.seat, nullptr);
        wl_proxy_marshal(plugged->keyboard, keymapRequest, keymapFormatXkbV1, keymap, size);
        // libwayland duplicated the descriptor while marshalling, so this one can be closed before
        // the request is sent.
        close(keymap);
        // The compositor adds the keyboard to the seat once it has the keymap.
        if (wl_display_roundtrip(display) >= 0) return plugged;
        *why = "the compositor refused the virtual keyboard";
        delete plugged;
    }
    wl_display_disconnect(display);
    return nullptr;
}

bool SendVirtualKey(VirtualKeyboard* keyboard, int evdevCode, bool pressed) {
    if (keyboard == nullptr) return false;
    // Both protocols take the plain evdev code, without the 8 that xkb keycodes add; only the
    // virtual keyboard's request starts with a time.
    if (keyboard->fake)
        wl_proxy_marshal(keyboard->keyboard, fakeKeyboardKey, uint32_t(evdevCode), uint32_t(pressed ? 1 : 0));
    else
        wl_proxy_marshal(keyboard->keyboard, keyRequest, Milliseconds(), uint32_t(evdevCode),
                         uint32_t(pressed ? 1 : 0));
    // A flush writes the request out but does not wait, so true does not mean that the compositor
    // has handled the key yet.
    return wl_display_flush(keyboard->display) >= 0;
}

void UnplugVirtualKeyboard(VirtualKeyboard* keyboard) {
    if (keyboard == nullptr) return;
    // Fake input ends with its connection.
    if (!keyboard->fake) wl_proxy_marshal(keyboard->keyboard, destroyRequest);
    // This frees only the client's side, so the destroy request has to be marshalled before it.
    wl_proxy_destroy(keyboard->keyboard);
    // Waits until the compositor has handled the destroy request, which could otherwise still sit
    // in the send buffer at the disconnect.
    wl_display_roundtrip(keyboard->display);
    wl_display_disconnect(keyboard->display);
    delete keyboard;
}
