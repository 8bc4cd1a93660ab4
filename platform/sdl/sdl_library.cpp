// platform/sdl/sdl_library.cpp -- the SDL functions the layer calls, forwarded to libSDL2 loaded at its first use
#include "platform/sdl/sdl_state.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>

// The program does not link SDL: its libraries (audio, codecs and display
// back-ends among them) would all be loaded and relocated before main, ahead
// of the start question, which needs none of them. Each function here has
// SDL's own declaration (from its headers) and calls the library's, which is
// loaded when the first of them is called, once the question is on the
// screen. A program that links SDL itself reaches the same library.
//
// X(result, name, parameters, arguments): exactly the functions the layer calls.
#define VELKARIN_SDL_FUNCTIONS(X)                                                                          \
    X(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,                                                    \
      (void* pixels, int width, int height, int depth, int pitch, Uint32 format),                          \
      (pixels, width, height, depth, pitch, format))                                                       \
    X(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),        \
      (title, x, y, w, h, flags))                                                                          \
    X(void, SDL_Delay, (Uint32 ms), (ms))                                                                  \
    X(void, SDL_DestroyWindow, (SDL_Window * window), (window))                                            \
    X(Uint8, SDL_EventState, (Uint32 type, int state), (type, state))                                      \
    X(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))                                           \
    X(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))                                \
    X(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))                                      \
    X(SDL_GLContext, SDL_GL_GetCurrentContext, (void), ())                                                 \
    X(SDL_Window*, SDL_GL_GetCurrentWindow, (void), ())                                                    \
    X(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))                 \
    X(int, SDL_GL_LoadLibrary, (const char* path), (path))                                                 \
    X(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))            \
    X(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))                               \
    X(int, SDL_GL_SetSwapInterval, (int interval), (interval))                                             \
    X(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))                                            \
    X(void, SDL_GL_UnloadLibrary, (void), ())                                                              \
    X(const char*, SDL_GetCurrentVideoDriver, (void), ())                                                  \
    X(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))     \
    X(int, SDL_GetDisplayMode, (int displayIndex, int modeIndex, SDL_DisplayMode* mode),                   \
      (displayIndex, modeIndex, mode))                                                                     \
    X(SDL_Window*, SDL_GetKeyboardFocus, (void), ())                                                       \
    X(SDL_Keymod, SDL_GetModState, (void), ())                                                             \
    X(int, SDL_GetNumDisplayModes, (int displayIndex), (displayIndex))                                     \
    X(int, SDL_GetNumVideoDrivers, (void), ())                                                             \
    X(Uint64, SDL_GetPerformanceCounter, (void), ())                                                       \
    X(Uint64, SDL_GetPerformanceFrequency, (void), ())                                                     \
    X(SDL_bool, SDL_GetRelativeMouseMode, (void), ())                                                      \
    X(Uint32, SDL_GetTicks, (void), ())                                                                    \
    X(Uint64, SDL_GetTicks64, (void), ())                                                                  \
    X(void, SDL_GetVersion, (SDL_version * version), (version))                                            \
    X(const char*, SDL_GetVideoDriver, (int index), (index))                                               \
    X(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))                                         \
    X(Uint32, SDL_GetWindowID, (SDL_Window * window), (window))                                            \
    X(Uint32, SDL_GetWindowPixelFormat, (SDL_Window * window), (window))                                   \
    X(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo * info), (window, info))          \
    X(void, SDL_HideWindow, (SDL_Window * window), (window))                                               \
    X(int, SDL_InitSubSystem, (Uint32 flags), (flags))                                                     \
    X(int, SDL_PeepEvents,                                                                                 \
      (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType),         \
      (events, numevents, action, minType, maxType))                                                       \
    X(void, SDL_PumpEvents, (void), ())                                                                    \
    X(int, SDL_PushEvent, (SDL_Event * event), (event))                                                    \
    X(void, SDL_RaiseWindow, (SDL_Window * window), (window))                                              \
    X(Uint32, SDL_RegisterEvents, (int numevents), (numevents))                                            \
    X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))                         \
    X(SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority), \
      (name, value, priority))                                                                             \
    X(void, SDL_SetMainReady, (void), ())                                                                  \
    X(int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled))                                        \
    X(int, SDL_SetWindowDisplayMode, (SDL_Window * window, const SDL_DisplayMode* mode), (window, mode))   \
    X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))                  \
    X(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface * icon), (window, icon))                  \
    X(int, SDL_SetWindowInputFocus, (SDL_Window * window), (window))                                       \
    X(int, SDL_ShowCursor, (int toggle), (toggle))                                                         \
    X(void, SDL_ShowWindow, (SDL_Window * window), (window))

// The two that end or ask about what was started: before SDL is in the
// process nothing was, and they do not load it (a quit signal during the
// start question ends the program without it). A program that links SDL
// itself has it in from the start.
#define VELKARIN_SDL_STATE_FUNCTIONS(X) \
    X(void, SDL_Quit, (void), ())       \
    X(Uint32, SDL_WasInit, (Uint32 flags), (flags))

namespace {

const char sdlLibrary[] = "libSDL2-2.0.so.0";

// The library's functions, all found or the library is not used.
struct SdlFunctions {
#define VELKARIN_SDL_POINTER(result, name, parameters, arguments) decltype(&::name) name;
    VELKARIN_SDL_FUNCTIONS(VELKARIN_SDL_POINTER)
    VELKARIN_SDL_STATE_FUNCTIONS(VELKARIN_SDL_POINTER)
#undef VELKARIN_SDL_POINTER
};

enum class LoadState { untried, loaded, unavailable };
LoadState loadState = LoadState::untried;
SdlFunctions sdl;

// Loads the library and finds its functions; says so on standard error, once,
// when that fails. Without SDL there is no video: the functions then answer
// as SDL does when it cannot start (null, zero, failure), and the program
// ends as it does without a display.
bool LoadSdl() {
    void* library = dlopen(sdlLibrary, RTLD_NOW | RTLD_LOCAL);
    const char* missing = nullptr;
    if (library != nullptr) {
#define VELKARIN_SDL_FIND(result, name, parameters, arguments)              \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name)); \
    if (sdl.name == nullptr && missing == nullptr) missing = #name;
        VELKARIN_SDL_FUNCTIONS(VELKARIN_SDL_FIND)
        VELKARIN_SDL_STATE_FUNCTIONS(VELKARIN_SDL_FIND)
#undef VELKARIN_SDL_FIND
    }
    if (library != nullptr && missing == nullptr) return true;
    if (library == nullptr)
        std::fprintf(stderr, "velkarin: SDL cannot be loaded (%s); there is no video.\n", dlerror());
    else
        std::fprintf(stderr, "velkarin: %s has no %s; there is no video.\n", sdlLibrary, missing);
    std::fflush(stderr);
    return false;
}

// What a function answers without the library: SDL's value for "none" or a failure.
template <typename Result>
Result Unanswered() {
    return Result();
}

bool SdlLoaded() {
    if (loadState == LoadState::untried) loadState = LoadSdl() ? LoadState::loaded : LoadState::unavailable;
    return loadState == LoadState::loaded;
}

// Whether the library is in the process already, loaded or linked, without loading it.
bool SdlIn() {
    if (loadState == LoadState::untried && dlopen(sdlLibrary, RTLD_NOW | RTLD_NOLOAD) == nullptr) return false;
    return SdlLoaded();
}

}  // namespace

// Each function answers as SDL would without video unless ready() has the library in.
#define VELKARIN_SDL_FORWARD(ready, result, name, parameters, arguments) \
    extern "C" result SDLCALL name parameters {                          \
        if (!ready()) return Unanswered<result>();                       \
        return sdl.name arguments;                                       \
    }
#define VELKARIN_SDL_FORWARD_LOADING(...) VELKARIN_SDL_FORWARD(SdlLoaded, __VA_ARGS__)
#define VELKARIN_SDL_FORWARD_IF_IN(...) VELKARIN_SDL_FORWARD(SdlIn, __VA_ARGS__)
VELKARIN_SDL_FUNCTIONS(VELKARIN_SDL_FORWARD_LOADING)
VELKARIN_SDL_STATE_FUNCTIONS(VELKARIN_SDL_FORWARD_IF_IN)
