// tests/support/seat_input.cpp -- the registry walk of input-device clients, and the wire description of KWin's fake input
#include "tests/support/seat_input.h"

#include <cstring>

namespace {

// Collects the Wayland globals a test's input device needs in one pass over the registry.
// BindSeatInput hands OnGlobal a Binding with the result to fill and the manager interface to look
// for, and its roundtrip makes the listener run for the announced globals before the result is
// returned. A global that was not found stays null, which the caller has to check.
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr};

// A request's number is its index here, so the order must not change: keyboard_key is entry 10, as
// fakeKeyboardKey says. A leading digit in a signature is the version that introduced the request.
const wl_message fakeInputRequests[] = {
    {"authenticate", "ss", noTypes},  {"pointer_motion", "ff", noTypes},
    {"button", "uu", noTypes},        {"axis", "uf", noTypes},
    {"touch_down", "2uff", noTypes},  {"touch_motion", "2uff", noTypes},
    {"touch_up", "2u", noTypes},      {"touch_cancel", "2", noTypes},
    {"touch_frame", "2", noTypes},    {"pointer_motion_absolute", "3ff", noTypes},
    {"keyboard_key", "4uu", noTypes},
};

struct Binding {
    SeatInput* found;
    const wl_interface* managerInterface;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Binding* binding = static_cast<Binding*>(data);
    SeatInput* found = binding->found;
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && found->seat == nullptr)
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, binding->managerInterface->name) == 0 && found->manager == nullptr)
        found->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, binding->managerInterface, 1));
    else if (std::strcmp(interface, kwinFakeInputInterface.name) == 0 && found->fakeInput == nullptr &&
             version >= kwinFakeInputVersion)
        found->fakeInput =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kwinFakeInputInterface, kwinFakeInputVersion));
}

// The slot must be filled, since libwayland aborts on an event whose handler is null.
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemoved};

}  // namespace

SeatInput BindSeatInput(wl_display* display, const wl_interface* managerInterface) {
    SeatInput found;
    Binding binding = {&found, managerInterface};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &binding);
    wl_display_roundtrip(display);
    // The listener points at binding on this stack frame, so the registry goes before the function
    // returns; the proxies bound from it live on.
    wl_registry_destroy(registry);
    return found;
}

const wl_interface kwinFakeInputInterface = {"org_kde_kwin_fake_input", 4, 11, fakeInputRequests, 0, nullptr};
