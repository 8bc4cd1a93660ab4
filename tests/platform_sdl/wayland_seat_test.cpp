// tests/platform_sdl/wayland_seat_test.cpp -- the layer's Wayland keyboard as the seat's keyboards come and go
#include "platform/sdl/sdl_state.h"

#include <gtest/gtest.h>

#include <wayland-client-core.h>
#include <wayland-server.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A compositor with one seat and nothing else, on a thread of its own, at the
// other end of a socket pair. Its seat's capabilities change when the test
// asks, as a compositor's do when a keyboard is plugged in or a virtual one
// is made (or taken away); it counts the keyboards clients take.
class SeatCompositor {
public:
    SeatCompositor() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        server = wl_display_create();
        wl_global_create(server, &wl_seat_interface, 1, this, BindSeat);
        wl_client_create(server, ends[0]);
        clientEnd = ends[1];
        changeRequests = eventfd(0, EFD_CLOEXEC);
        wl_event_loop_add_fd(wl_display_get_event_loop(server), changeRequests, WL_EVENT_READABLE, SendCapabilities,
                             this);
        serving = std::thread([this] { wl_display_run(server); });
    }
    ~SeatCompositor() {
        if (server == nullptr) return;
        wl_display_terminate(server);
        serving.join();
        wl_display_destroy_clients(server);
        wl_display_destroy(server);
        close(changeRequests);
    }
    // The client end of the connection, or -1 when the compositor could not be made.
    int ClientEnd() const { return clientEnd; }
    // From now on the seat has these capabilities; returns once its clients
    // have been sent them.
    void ChangeCapabilities(uint32_t newCapabilities) {
        capabilities = newCapabilities;
        std::unique_lock<std::mutex> lock(sentLock);
        int before = changesSent;
        uint64_t one = 1;
        if (write(changeRequests, &one, sizeof one) != sizeof one) return;
        changeSent.wait(lock, [&] { return changesSent > before; });
    }
    int KeyboardsTaken() const { return keyboardsTaken; }

private:
    static void BindSeat(wl_client* client, void* data, uint32_t version, uint32_t id) {
        SeatCompositor* self = static_cast<SeatCompositor*>(data);
        wl_resource* seat = wl_resource_create(client, &wl_seat_interface, int(version), id);
        wl_resource_set_implementation(seat, &seatRequests, self, nullptr);
        self->seats.push_back(seat);
        wl_seat_send_capabilities(seat, self->capabilities);
    }
    static int SendCapabilities(int fd, uint32_t, void* data) {
        SeatCompositor* self = static_cast<SeatCompositor*>(data);
        uint64_t count = 0;
        if (read(fd, &count, sizeof count) != sizeof count) return 0;
        for (wl_resource* seat : self->seats) wl_seat_send_capabilities(seat, self->capabilities);
        wl_display_flush_clients(self->server);
        std::lock_guard<std::mutex> lock(self->sentLock);
        ++self->changesSent;
        self->changeSent.notify_all();
        return 0;
    }
    static void GetPointer(wl_client* client, wl_resource*, uint32_t id) {
        wl_resource_create(client, &wl_pointer_interface, 1, id);
    }
    static void GetKeyboard(wl_client* client, wl_resource* seat, uint32_t id) {
        SeatCompositor* self = static_cast<SeatCompositor*>(wl_resource_get_user_data(seat));
        wl_resource_create(client, &wl_keyboard_interface, 1, id);
        ++self->keyboardsTaken;
    }
    static void GetTouch(wl_client* client, wl_resource*, uint32_t id) {
        wl_resource_create(client, &wl_touch_interface, 1, id);
    }
    static void Release(wl_client*, wl_resource* seat) { wl_resource_destroy(seat); }
    static constexpr struct wl_seat_interface seatRequests = {GetPointer, GetKeyboard, GetTouch, Release};

    wl_display* server = nullptr;
    int clientEnd = -1;
    int changeRequests = -1;
    std::thread serving;
    std::vector<wl_resource*> seats;  // the compositor's thread's alone
    std::atomic<uint32_t> capabilities{0};
    std::atomic<int> keyboardsTaken{0};
    std::mutex sentLock;
    std::condition_variable changeSent;
    int changesSent = 0;
};

// Dispatches what the compositor sent, as SDL's pump does on its queue, and
// makes sure it has read what the dispatch asked for.
bool Settle(wl_display* display) { return wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0; }

// In a process of its own: the seat starts with no keyboard (a headless
// compositor, a machine with none plugged in); one is added, taken away and
// added again. Exits 0 when the layer took one keyboard for the first, let it
// go at the loss and took a new one for the second; a crash is a signal.
[[noreturn]] void FollowTheSeatsKeyboards() {
    SeatCompositor compositor;
    if (compositor.ClientEnd() < 0) _exit(2);
    wl_display* display = wl_display_connect_to_fd(compositor.ClientEnd());
    if (display == nullptr) _exit(2);
    TakeKeysFromWayland(display);
    if (compositor.KeyboardsTaken() != 0) _exit(3);
    const uint32_t steps[] = {WL_SEAT_CAPABILITY_KEYBOARD, 0, WL_SEAT_CAPABILITY_KEYBOARD};
    const int keyboardsAfter[] = {1, 1, 2};
    for (int step = 0; step < 3; ++step) {
        compositor.ChangeCapabilities(steps[step]);
        if (!Settle(display)) _exit(4);
        if (compositor.KeyboardsTaken() != keyboardsAfter[step]) _exit(5 + step);
    }
    wl_display_disconnect(display);
    _exit(0);
}

// A keyboard plugged in or taken away while the program runs never ends it,
// and the layer follows the seat's keyboards.
TEST(WaylandSeat, KeyboardsAddedAndTakenAwayAreFollowedWithoutAnEnd) {
    EXPECT_EXIT(FollowTheSeatsKeyboards(), testing::ExitedWithCode(0), "");
}

}  // namespace
