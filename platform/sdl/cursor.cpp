// platform/sdl/cursor.cpp -- the stock cursor, the cursor's display count and the virtual cursor position
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstring>

namespace {

// The wl_seat version whose pointer events we follow; version 1 has motion already.
constexpr uint32_t seatVersion = 1;

// Our own view of the Wayland pointer, beside SDL's: its absolute motion
// stops once the compositor has locked the pointer to the window, which SDL
// does not tell.
struct WaylandPointerWatch {
    wl_display* display;
    wl_event_queue* queue;
    wl_registry* registry;
    wl_seat* seat;
    wl_pointer* pointer;
    // Absolute motion reported since the last look.
    bool moved;
};

struct CursorState {
    // The platform's display count: the cursor shows while it is not negative.
    int displayCount;
    // The virtual cursor: where SetCursorPos put it and the pointer's relative
    // motion since. The real pointer is never moved, so it never lands on
    // another program's window.
    POINT position;
    long motionX;
    long motionY;
    // Relative motion of this pump is dropped: the Wayland pointer was not yet locked.
    bool dropMotion;
    WaylandPointerWatch wayland;
};

CursorState cursorState;

PlatformCursor stockCursor = {nullptr};

// Entering a surface places the pointer anew, which SDL reports as a move
// from wherever it last was (a window made anew under a still pointer, say).
void PointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {
    cursorState.wayland.moved = true;
}
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) { cursorState.wayland.moved = true; }
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
// A seat of version 1 sends only these five of the pointer's events.
wl_pointer_listener MakePointerListener() {
    wl_pointer_listener listener = {};
    listener.enter = PointerEnter;
    listener.leave = PointerLeave;
    listener.motion = PointerMotion;
    listener.button = PointerButton;
    listener.axis = PointerAxis;
    return listener;
}
const wl_pointer_listener pointerListener = MakePointerListener();

void SeatCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    WaylandPointerWatch& watch = cursorState.wayland;
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && watch.pointer == nullptr) {
        watch.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(watch.pointer, &pointerListener, nullptr);
    }
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener = {SeatCapabilities, SeatName};

void RegistryGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    WaylandPointerWatch& watch = cursorState.wayland;
    if (watch.seat != nullptr || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    watch.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, seatVersion));
    wl_seat_add_listener(watch.seat, &seatListener, nullptr);
}
void RegistryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {RegistryGlobal, RegistryGlobalRemove};

// On the Wayland driver, starts watching the pointer's absolute motion on a
// queue of our own on SDL's connection; SDL's reads fill it.
void WatchWaylandPointer(SDL_Window* window) {
    WaylandPointerWatch& watch = cursorState.wayland;
    if (watch.display != nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
    watch.display = info.info.wl.display;
    watch.queue = wl_display_create_queue(watch.display);
    wl_display* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(watch.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), watch.queue);
    watch.registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(watch.registry, &registryListener, nullptr);
    // The seat, then its capabilities and the pointer.
    wl_display_roundtrip_queue(watch.display, watch.queue);
    wl_display_roundtrip_queue(watch.display, watch.queue);
}

bool CursorHidden() { return cursorState.displayCount < 0; }

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return &stockCursor; }

int ShowCursor(BOOL show) {
    bool wasShown = cursorState.displayCount >= 0;
    cursorState.displayCount += show ? 1 : -1;
    bool shown = cursorState.displayCount >= 0;
    // SDL is told only when the visibility changes. While the cursor is hidden
    // the pointer is held inside the focused window and only its relative
    // motion is seen; SDL lets it go whenever the window loses the focus.
    if (shown != wasShown) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        SDL_SetRelativeMouseMode(shown ? SDL_FALSE : SDL_TRUE);
        PlatformWindow* window = AnyLiveWindow();
        if (!shown && window != nullptr) WatchWaylandPointer(window->layer->sdlWindow);
    }
    return cursorState.displayCount;
}

BOOL SetCursorPos(int x, int y) {
    cursorState.position = POINT{x, y};
    cursorState.motionX = 0;
    cursorState.motionY = 0;
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return FALSE;
    point->x = (LONG)(cursorState.position.x + cursorState.motionX);
    point->y = (LONG)(cursorState.position.y + cursorState.motionY);
    return TRUE;
}

void NotePointerEvents() {
    WaylandPointerWatch& watch = cursorState.wayland;
    if (watch.display == nullptr) {
        cursorState.dropMotion = false;
        return;
    }
    watch.moved = false;
    wl_display_dispatch_queue_pending(watch.display, watch.queue);
    cursorState.dropMotion = watch.moved;
}

void NotePointerMotion(PlatformWindow* window, int dx, int dy) {
    // Only the motion of the pointer held by the focused window counts: before
    // the compositor locks it the pointer still roams, and SDL reports its
    // absolute moves as motion too.
    if (!CursorHidden() || !SDL_GetRelativeMouseMode() || cursorState.dropMotion) return;
    if (SDL_GetKeyboardFocus() != window->layer->sdlWindow) return;
    cursorState.motionX += dx;
    cursorState.motionY += dy;
}

void ReleasePointerWatch() {
    WaylandPointerWatch& watch = cursorState.wayland;
    if (watch.display == nullptr) return;
    if (watch.pointer != nullptr) wl_pointer_destroy(watch.pointer);
    if (watch.seat != nullptr) wl_seat_destroy(watch.seat);
    wl_registry_destroy(watch.registry);
    wl_event_queue_destroy(watch.queue);
    watch = WaylandPointerWatch{};
}
