// platform/sdl/windows.cpp -- windows over SDL windows: what SDL and X do as a window is made, shown, focused, ended
#include "platform/rules/layer_calls.h"
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The layer's parts of the windows, one per slot of the rules' table.
LayerWindow layerWindows[maxWindows];

// How long a box waits for the focused window to be put on the screen, and
// how often it looks: a manager that never gives the focus costs a box no more.
const Uint64 focusWaitMilliseconds = 1000;
const Uint32 focusPollMilliseconds = 5;

// The GL visual is chosen when the SDL window is made, before the program
// states its pixel format, so the window asks for a visual that meets the
// program's request: RGB of at least 16 bits, a 16-bit depth buffer, double buffering.
constexpr int minimumChannelBits = 5;
constexpr int minimumDepthBits = 16;

void AskForProgramVisual() {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, minimumChannelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, minimumChannelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, minimumChannelBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, minimumDepthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// SDL's defaults differ from the platform's in four places that the program
// notices: closing the last window must not also post a quit of its own, a
// fullscreen window must not minimise itself when it loses the focus, a
// pressed button must not capture the mouse, and the click that activates a
// window is still a click.
void BehaveLikeThePlatform() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

// The X window behind an SDL window, and on X11 the handler for a lost
// display; on Wayland the connection to watch instead.
unsigned long AttachToX(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info)) return 0;
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        WatchTheCompositor(info.info.wl.display);
        TakeKeysFromWayland(info.info.wl.display);
    }
    if (info.subsystem != SDL_SYSWM_X11) return 0;
    // Set again with every window: a toolkit opening its own connection may have put its handler in place.
    EndWhenTheDisplayIsLost();
    return (unsigned long)info.info.x11.window;
}

// SDL names an X window by the program's file alone; the program's name and
// class go on before the window is first shown, when window managers read them.
void NameProgramWindow(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XClassHint names = {const_cast<char*>(programWindowName), const_cast<char*>(programWindowClass)};
    XSetClassHint(info.info.x11.display, info.info.x11.window, &names);
}

// SDL 2.26 on Wayland hides a window that libdecor frames by hiding the
// frame's decorations, and destroys the window without ever letting go of the
// frame: the frame's toplevel lives on, with SDL's freed window data as its
// own. The compositor still sends it events (weston a configure when the focus
// moves on, while it fades the closed window out), which would reach SDL
// through libdecor, and keeps it as a window (weston the black fill behind a
// fullscreen one, over every window after it). Later SDLs let go of the frame.
bool KeepsFramesOfDestroyedWindows() {
    SDL_version version;
    SDL_GetVersion(&version);
    return version.major == 2 && version.minor == 26;
}

// The destroy request of xdg_surface and xdg_toplevel alike.
constexpr uint32_t xdgDestroyRequest = 0;

void DestroyXdgObject(void* object) {
    wl_proxy* proxy = static_cast<wl_proxy*>(object);
    wl_proxy_marshal_flags(proxy, xdgDestroyRequest, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

// SDL makes a colormap for every X window it creates and never frees it when
// the window goes, so a program that re-creates its window (every F1) would
// fill the X server with them. The window's colormap is freed with it here.
void DestroySdlWindow(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    Colormap colormap = None;
    XWindowAttributes attributes;
    bool described = SDL_GetWindowWMInfo(sdlWindow, &info);
    if (described && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
        display = info.info.x11.display;
        if (attributes.colormap != DefaultColormapOfScreen(attributes.screen)) colormap = attributes.colormap;
    }
    // Hidden first, as SDL's destroy would: a frame whose shell surface is
    // still there after the hide is one this SDL keeps. Its toplevel and
    // shell surface go before SDL destroys the surface under them, as the
    // shell's protocol orders (mutter drops both with the surface and ends
    // the connection of a client that destroys them afterwards); events
    // already read for them are dropped with them.
    if (described && info.subsystem == SDL_SYSWM_WAYLAND && KeepsFramesOfDestroyedWindows()) {
        SDL_HideWindow(sdlWindow);
        SDL_SysWMinfo hidden;
        SDL_VERSION(&hidden.version);
        if (SDL_GetWindowWMInfo(sdlWindow, &hidden) && hidden.subsystem == SDL_SYSWM_WAYLAND) {
            if (hidden.info.wl.xdg_toplevel != nullptr) DestroyXdgObject(hidden.info.wl.xdg_toplevel);
            if (hidden.info.wl.xdg_surface != nullptr) DestroyXdgObject(hidden.info.wl.xdg_surface);
        }
    }
    SDL_DestroyWindow(sdlWindow);
    if (colormap != None) {
        XFreeColormap(display, colormap);
        XFlush(display);
    }
}

// The window the running manager names active on the root (_NET_ACTIVE_WINDOW), or None.
Window ActiveWindow(Display* display) {
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (count == 1 && format == 32) named = *reinterpret_cast<const Window*>(data);
        XFree(data);
    }
    return named;
}

}  // namespace

void EndOnQuitRequest() {
    ReleaseGlForWindows();
    SDL_Quit();
    // The toolkit's exit handlers have nothing left to do and could wait on
    // a connection that the end of SDL has closed.
    std::fflush(nullptr);
    _exit(0);
}

PlatformWindow* WindowOfSdlId(Uint32 sdlWindowId) {
    for (int index = 0; index < maxWindows; ++index) {
        PlatformWindow& slot = liveWindowSlots[index];
        if (slot.inUse && slot.layer->sdlWindowId == sdlWindowId) return &slot;
    }
    return nullptr;
}

PlatformWindow* WindowOfXWindow(unsigned long xWindow) {
    if (xWindow == 0) return nullptr;
    for (int index = 0; index < maxWindows; ++index) {
        PlatformWindow& slot = liveWindowSlots[index];
        if (slot.inUse && slot.layer->xWindow == xWindow) return &slot;
    }
    return nullptr;
}

PlatformWindow* AnyLiveWindow() {
    for (int index = 0; index < maxWindows; ++index)
        if (liveWindowSlots[index].inUse) return &liveWindowSlots[index];
    return nullptr;
}

bool MakeBackendWindow(PlatformWindow* window, const WindowRequest& request) {
    StartVideo();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    const SDL_DisplayMode* displayMode = nullptr;
    if (request.style & WS_POPUP) {
        flags |= SDL_WINDOW_BORDERLESS;
        // With a display mode chosen the popup takes the display in that mode;
        // SDL switches the mode when the window is first shown.
        displayMode = ChosenDisplayMode();
        if (displayMode != nullptr) flags |= SDL_WINDOW_FULLSCREEN;
    }
    // A sizing frame or a maximise box lets the user change the window's size.
    if (request.style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) flags |= SDL_WINDOW_RESIZABLE;
    AskForProgramVisual();
    BehaveLikeThePlatform();
    // Loaded for good before the first GL window: SDL would otherwise unload the
    // driver with each last window and load it anew (probing GLX with a
    // colormap it never frees) with the next.
    LoadGlForWindows();
    std::string utf8Title = Utf8OfWindows1250(request.title);
    SDL_Window* sdlWindow =
        SDL_CreateWindow(utf8Title.c_str(), request.x, request.y, request.clientWidth, request.clientHeight, flags);
    // A screen with no visual GL can draw on (an 8-bit one) still gets the
    // window, as on the platform, where it is the pixel format that then fails.
    bool drawsGl = sdlWindow != nullptr;
    if (!drawsGl)
        sdlWindow = SDL_CreateWindow(utf8Title.c_str(), request.x, request.y, request.clientWidth, request.clientHeight,
                                     flags & ~SDL_WINDOW_OPENGL);
    if (sdlWindow == nullptr) return false;
    NameProgramWindow(sdlWindow);
    ShowClassIcon(sdlWindow, ClassAt(window->classIndex).icon);
    if (displayMode != nullptr && SDL_SetWindowDisplayMode(sdlWindow, displayMode) != 0) {
        DestroySdlWindow(sdlWindow);
        return false;
    }

    LayerWindow* part = &layerWindows[SlotIndexOf(window)];
    *part = LayerWindow{};
    window->layer = part;
    part->sdlWindow = sdlWindow;
    part->sdlWindowId = SDL_GetWindowID(sdlWindow);
    part->drawsGl = drawsGl;
    part->xWindow = AttachToX(sdlWindow);
    TakeKeysFromX();
    if (displayMode != nullptr) KeepFullscreenPopupFromManager(window);
    return true;
}

void ShowBackendWindow(PlatformWindow* window) {
    SDL_ShowWindow(window->layer->sdlWindow);
    CoverTheScreen(window);
    // Showing a fullscreen window switches the display mode, and the window
    // manager may give it the size of its output or monitor instead of the
    // mode's. That size comes through the queue, so it reaches the procedure
    // after the code that showed the window has set itself up for the size it asked for.
    RECT client;
    GetClientRect(window, &client);
    PostClientSize(window, client.right, client.bottom, (DWORD)SDL_GetTicks64());
}

void HideBackendWindow(PlatformWindow* window) { SDL_HideWindow(window->layer->sdlWindow); }

void RaiseBackendWindow(PlatformWindow* window) { SDL_RaiseWindow(window->layer->sdlWindow); }

void FocusBackendWindow(PlatformWindow* window) {
    // X gives the focus only to a mapped window; a hidden one just records it.
    if (window->visible) SDL_SetWindowInputFocus(window->layer->sdlWindow);
}

void AwaitTheFocusWindowShown() {
    PlatformWindow* window = GetFocus();
    if (window == nullptr || !window->visible || window->minimised) return;
    // Windows that no screen shows (SDL's offscreen driver) never get the focus.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->layer->sdlWindow, &info)) return;
    if (info.subsystem != SDL_SYSWM_X11 && info.subsystem != SDL_SYSWM_WAYLAND) return;
    // The X focus goes to the window as soon as the program asks, before a
    // manager has put it on the screen; the manager's own word comes after.
    // A popup that covers the screen by itself is none of the manager's.
    Display* display =
        info.subsystem == SDL_SYSWM_X11 && !window->layer->coversByItself ? info.info.x11.display : nullptr;
    bool askTheManager = display != nullptr && ManagerSupports(display, "_NET_ACTIVE_WINDOW");
    // The events pumped meanwhile wait in SDL's queue for the program's next poll.
    Uint64 deadline = SDL_GetTicks64() + focusWaitMilliseconds;
    for (;;) {
        if (askTheManager ? ActiveWindow(display) == window->layer->xWindow
                          : (SDL_GetWindowFlags(window->layer->sdlWindow) & SDL_WINDOW_INPUT_FOCUS) != 0)
            return;
        if (SDL_GetTicks64() >= deadline) return;
        EndIfTheCompositorIsLost();
        SDL_PumpEvents();
        SDL_Delay(focusPollMilliseconds);
    }
}

void BackendClientSize(const PlatformWindow* window, int* width, int* height) {
    SDL_GL_GetDrawableSize(window->layer->sdlWindow, width, height);
}

RECT FrameOfStyle(DWORD) {
    // The frame, where there is one, is drawn by the window manager outside
    // the client area, so the window's own rectangle is its client rectangle.
    return RECT{0, 0, 0, 0};
}

// The window manager decides which window is active and has the keys.
bool RulesKeepTheDesktop() { return false; }

bool LayerDecides(const RuleCall&, bool couldSucceed) { return couldSucceed; }

void EndBackendWindow(PlatformWindow* window) { DestroySdlWindow(window->layer->sdlWindow); }
