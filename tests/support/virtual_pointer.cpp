// tests/support/virtual_pointer.cpp -- the client side of zwlr_virtual_pointer_v1 and of KWin's fake-input pointer
#include "tests/support/virtual_pointer.h"

#include "tests/support/seat_input.h"

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

// The protocol's two interfaces, declared from its definition: the manager
// creates a pointer for a seat; the pointer takes motion and buttons, each
// group of events closed by a frame.
extern const wl_interface virtualPointerInterface;

// One entry per argument of create_virtual_pointer: the seat object, then the interface of the new
// object. This table is why the pointer interface is declared before it is defined.
const wl_interface* createTypes[] = {&wl_seat_interface, &virtualPointerInterface};
// None of the requests using this table carries an object, so every entry is null. It needs an
// entry for each argument of the longest signature, the five of motion_absolute.
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};

const wl_message managerRequests[] = {{"create_virtual_pointer", "?on", createTypes}, {"destroy", "", noTypes}};
const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

// A request's index here is its opcode on the wire, so the order is fixed, and requests that are
// never sent still hold their places: frame is 4 because four entries precede it.
const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, pointerRequests, 0, nullptr};

enum PointerRequest : uint32_t { motionRequest = 0, buttonRequest = 2, frameRequest = 4, destroyRequest = 8 };
const uint32_t createRequest = 0;

uint32_t Milliseconds() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the timestamp wraps to 0 after about 49.7 days of the
    // steady clock.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

struct VirtualPointer {
    wl_display* display = nullptr;
    wl_proxy* pointer = nullptr;
    bool fake = false;  // KWin's fake input, not a virtual pointer
};

VirtualPointer* PlugVirtualPointer(const std::string& runtimeFolder, const std::string& socket, std::string* why) {
    wl_display* display = wl_display_connect((runtimeFolder + "/" + socket).c_str());
    if (display == nullptr) {
        *why = "cannot connect to the compositor at " + runtimeFolder + "/" + socket;
        return nullptr;
    }
    SeatInput globals = BindSeatInput(display, &managerInterface);
    VirtualPointer* plugged = nullptr;
    if (globals.manager != nullptr && globals.seat != nullptr) {
        plugged = new VirtualPointer{display, nullptr, false};
        // The null stands in for the new object's id, which libwayland fills in from the proxy it
        // creates.
        plugged->pointer = wl_proxy_marshal_constructor(globals.manager, createRequest, &virtualPointerInterface,
                                                        globals.seat, nullptr);
    } else if (globals.fakeInput != nullptr) {
        // Fake input has no object per device: the bound global itself serves as the pointer.
        plugged = new VirtualPointer{display, globals.fakeInput, true};
        wl_proxy_marshal(plugged->pointer, fakeAuthenticate, "velkarin-tests", "the mouse of the program's tests");
    } else {
        *why =
            "the compositor offers this client neither zwlr_virtual_pointer_manager_v1 nor "
            "org_kde_kwin_fake_input version 4";
    }
    // The requests above are only queued. The round trip sends them and waits until the compositor
    // has handled them, so a protocol error shows here as a negative result.
    if (plugged != nullptr && wl_display_roundtrip(display) >= 0) return plugged;
    if (plugged != nullptr) *why = "the compositor refused the pointer";
    delete plugged;
    wl_display_disconnect(display);
    return nullptr;
}

bool MoveVirtualPointer(VirtualPointer* pointer, double dx, double dy) {
    if (pointer == nullptr) return false;
    if (pointer->fake) {
        // Wayland's fixed-point numbers count 1/256 steps, so a dx of 1.5 goes out as 384. Unlike
        // the branch below, this one sends neither a timestamp nor a closing frame.
        wl_proxy_marshal(pointer->pointer, fakePointerMotion, wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else {
        wl_proxy_marshal(pointer->pointer, motionRequest, Milliseconds(), wl_fixed_from_double(dx),
                         wl_fixed_from_double(dy));
        wl_proxy_marshal(pointer->pointer, frameRequest);
    }
    return wl_display_flush(pointer->display) >= 0;
}

bool PressVirtualButton(VirtualPointer* pointer, int evdevButton, bool pressed) {
    if (pointer == nullptr) return false;
    if (pointer->fake) {
        wl_proxy_marshal(pointer->pointer, fakeButton, uint32_t(evdevButton), uint32_t(pressed ? 1 : 0));
    } else {
        wl_proxy_marshal(pointer->pointer, buttonRequest, Milliseconds(), uint32_t(evdevButton),
                         uint32_t(pressed ? 1 : 0));
        wl_proxy_marshal(pointer->pointer, frameRequest);
    }
    return wl_display_flush(pointer->display) >= 0;
}

void UnplugVirtualPointer(VirtualPointer* pointer) {
    if (pointer == nullptr) return;
    // Must precede wl_proxy_destroy, which frees only the client's side. The opcode belongs to the
    // virtual pointer's interface, so it is not sent to fake input.
    if (!pointer->fake) wl_proxy_marshal(pointer->pointer, destroyRequest);
    wl_proxy_destroy(pointer->pointer);
    // Disconnecting does not flush queued requests, so this round trip gets the destroy request to
    // the compositor first.
    wl_display_roundtrip(pointer->display);
    wl_display_disconnect(pointer->display);
    delete pointer;
}
