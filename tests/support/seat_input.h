// tests/support/seat_input.h -- what a test's input device binds: the seat, a virtual-device manager, KWin's fake input
#pragma once

#include <wayland-client.h>

#include <cstdint>

// KWin's fake-input protocol (org_kde_kwin_fake_input), declared from its
// definition. A client binds version 4, authenticates once, then sends pointer motion,
// buttons and keys as a device of kwin's seat.
extern const wl_interface kwinFakeInputInterface;
const uint32_t kwinFakeInputVersion = 4;

enum KwinFakeInputRequest : uint32_t {
    fakeAuthenticate = 0,   // application name, reason
    fakePointerMotion = 1,  // dx, dy: fixed, relative
    fakeButton = 2,         // evdev button code, 1 pressed or 0 released
    fakeKeyboardKey = 10,   // evdev key code, 1 pressed or 0 released
};

// The globals a client that plugs in an input device binds, from one
// roundtrip: the seat, the manager of the given interface (version 1) where
// the compositor has one, and KWin's fake input where it has that.
struct SeatInput {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* fakeInput = nullptr;
};
SeatInput BindSeatInput(wl_display* display, const wl_interface* managerInterface);
