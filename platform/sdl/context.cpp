// platform/sdl/context.cpp -- device contexts, the pixel format and GL contexts over SDL's GL
#include "platform/sdl/sdl_state.h"

#include <dlfcn.h>
#include <limits.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace {

constexpr int maxRenderContexts = 4;
// No vertical sync: frames are presented as fast as they are drawn.
constexpr int noVerticalSync = 0;

struct ContextState {
    PlatformRenderContext contexts[maxRenderContexts];
    bool glHeld;  // LoadGlForWindows holds SDL's GL library loaded
};

ContextState contextState;

// What SDL's first GL window loads on X: GLVND's libGL, which loads Mesa's GLX
// library for the screen, which loads Mesa's DRI driver (and LLVM with it). All
// of Mesa's DRI drivers are one file under several names, and a library loaded
// once is not loaded again under another name of the same file, so the
// software driver's name stands for whichever the screen asks for.
const char glvndLibrary[] = "libGL.so.1";
const char mesaGlxLibrary[] = "libGLX_mesa.so.0";
const char driverFolderVariable[] = "LIBGL_DRIVERS_PATH";
const char driverFolderBesideGlx[] = "/dri";
const char driverFile[] = "/swrast_dri.so";

std::thread glLoader;
void (*glLoaded)();  // called on the helper thread once it has loaded the libraries

// The folder Mesa loads its DRI driver from: the first of LIBGL_DRIVERS_PATH,
// or dri/ beside its GLX library.
std::string DriverFolder(void* mesaGlx) {
    const char* asked = std::getenv(driverFolderVariable);
    if (asked != nullptr && asked[0] != '\0') {
        std::string folders = asked;
        return folders.substr(0, folders.find(':'));
    }
    char origin[PATH_MAX] = "";
    if (mesaGlx == nullptr || dlinfo(mesaGlx, RTLD_DI_ORIGIN, origin) != 0) return std::string();
    return std::string(origin) + driverFolderBesideGlx;
}

// The handles stay open: the program's GL windows use the libraries until it ends.
void LoadGlLibraries() {
    dlopen(glvndLibrary, RTLD_NOW | RTLD_LOCAL);
    void* mesaGlx = dlopen(mesaGlxLibrary, RTLD_NOW | RTLD_LOCAL);
    std::string folder = DriverFolder(mesaGlx);
    if (!folder.empty()) dlopen((folder + driverFile).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (glLoaded) glLoaded();
}

PlatformRenderContext* RenderContextOfHandle(HGLRC renderContext) {
    for (PlatformRenderContext& slot : contextState.contexts)
        if (&slot == renderContext && slot.inUse) return &slot;
    return nullptr;
}

// Colour bits of the window's visual, which is of the display's depth.
int VisualColourBits(const PlatformWindow& window) {
    return (int)SDL_BITSPERPIXEL(SDL_GetWindowPixelFormat(window.layer->sdlWindow));
}

}  // namespace

void StartLoadingGl(void (*loaded)()) {
    static bool started = false;
    if (started) return;
    started = true;
    glLoaded = loaded;
    // Without a thread the first window loads the libraries itself, as it always can.
    try {
        glLoader = std::thread(LoadGlLibraries);
    } catch (const std::system_error&) {
        return;
    }
    // Registered after glLoader was made, so the thread is joined before it is
    // destroyed, whatever end the process takes.
    std::atexit(WaitForGlLoader);
}

void WaitForGlLoader() {
    if (glLoader.joinable()) glLoader.join();
}

void LoadGlForWindows() {
    if (contextState.glHeld || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // Held until ReleaseGlForWindows: SDL would otherwise unload its GL with
    // each last window and start it anew with the next.
    contextState.glHeld = SDL_GL_LoadLibrary(nullptr) == 0;
}

void ReleaseGlForWindows() {
    if (contextState.glHeld) SDL_GL_UnloadLibrary();
    contextState.glHeld = false;
}

bool WindowDrawsGl(const PlatformWindow& window) { return window.layer->drawsGl; }

// The window's one format is its visual's: of the display's colour depth.
bool FormatHasBitsOf(const PlatformWindow& window, const PIXELFORMATDESCRIPTOR& request) {
    return request.cColorBits <= VisualColourBits(window);
}

HGLRC wglCreateContext(HDC deviceContext) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    if (target == nullptr || target->pixelFormat == 0) return nullptr;
    PlatformRenderContext* record = nullptr;
    for (PlatformRenderContext& slot : contextState.contexts)
        if (!slot.inUse) {
            record = &slot;
            break;
        }
    if (record == nullptr) return nullptr;

    // SDL makes a new context current; the platform does not, so whatever was
    // current before is made current again.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext glContext = SDL_GL_CreateContext(target->window->layer->sdlWindow);
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (glContext == nullptr) return nullptr;
    record->inUse = true;
    record->glContext = glContext;
    return record;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    if (renderContext == nullptr) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0 ? TRUE : FALSE;
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    PlatformRenderContext* record = RenderContextOfHandle(renderContext);
    if (target == nullptr || record == nullptr || target->pixelFormat == 0) return FALSE;
    if (SDL_GL_MakeCurrent(target->window->layer->sdlWindow, record->glContext) != 0) return FALSE;
    // Where the driver lets us choose, buffers swap without waiting for the display.
    SDL_GL_SetSwapInterval(noVerticalSync);
    return TRUE;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    PlatformRenderContext* record = RenderContextOfHandle(renderContext);
    if (record == nullptr) return FALSE;
    // SDL first makes a current context not current, as the platform does.
    SDL_GL_DeleteContext(record->glContext);
    *record = PlatformRenderContext{};
    return TRUE;
}

bool PresentBackendWindow(PlatformWindow* window) {
    SDL_GL_SwapWindow(window->layer->sdlWindow);
    return true;
}
