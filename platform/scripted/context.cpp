// platform/scripted/context.cpp -- the scripted pixel format, presenting, and real offscreen GL contexts
#include "platform/scripted/scripted_state.h"

#include <EGL/eglext.h>

int scriptedLiveContexts;
long scriptedSwapCount;

namespace {

// The one pixel format a scripted window offers (offeredPixelFormat): RGB 8-8-8, 24-bit depth,
// double-buffered in name (a pbuffer has one buffer; swapping is a count).
enum { offeredColourBits = 24, offeredDepthBits = 24 };

struct EGLState {
    bool tried;
    bool ready;
    EGLDisplay display;
    EGLConfig config;
    // For ScriptedBeginGL: a context and surface without a window.
    EGLSurface bareSurface;
    EGLContext bareContext;
};

EGLState egl;

// Mesa's surfaceless platform needs no X server and no GPU.
void OpenEGL() {
    egl.tried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return;
    egl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl.display == EGL_NO_DISPLAY || !eglInitialize(egl.display, nullptr, nullptr)) return;
    if (!eglBindAPI(EGL_OPENGL_API)) return;

    // Prefer exactly 8 bits per colour channel so read-back values are predictable.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             16,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(egl.display, wanted, configs, 64, &count) || count == 0) return;
    egl.config = configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint red = 0, green = 0, blue = 0, alpha = 0;
        eglGetConfigAttrib(egl.display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(egl.display, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(egl.display, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(egl.display, configs[i], EGL_ALPHA_SIZE, &alpha);
        if (red == 8 && green == 8 && blue == 8) {
            egl.config = configs[i];
            if (alpha == 8) break;
        }
    }
    egl.ready = true;
}

EGLSurface MakeSurface(int width, int height) {
    const EGLint size[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
    return eglCreatePbufferSurface(egl.display, egl.config, size);
}

// A window's surface is a pbuffer of its client size, made with its first context.
bool HasSurface(LayerWindow* part) {
    if (part->surface == EGL_NO_SURFACE) part->surface = MakeSurface(part->clientWidth, part->clientHeight);
    return part->surface != EGL_NO_SURFACE;
}

}  // namespace

bool ScriptedEGL(EGLDisplay* display, EGLConfig* config) {
    if (!egl.tried) OpenEGL();
    *display = egl.display;
    *config = egl.config;
    return egl.ready;
}

// The class asks for a private device context: the window's own, and it draws GL.
bool WindowDrawsGl(const PlatformWindow&) { return true; }

bool FormatHasBitsOf(const PlatformWindow&, const PIXELFORMATDESCRIPTOR& request) {
    return request.nSize == sizeof(PIXELFORMATDESCRIPTOR) && request.cColorBits <= offeredColourBits &&
           request.cDepthBits <= offeredDepthBits;
}

HGLRC wglCreateContext(HDC deviceContext) {
    EGLDisplay display;
    EGLConfig config;
    EGLContext context = EGL_NO_CONTEXT;
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    bool ok = target && target->pixelFormat != 0 && !ScriptedCallFails("wglCreateContext") &&
              ScriptedEGL(&display, &config) && HasSurface(target->window->layer);
    if (ok) {
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        ok = context != EGL_NO_CONTEXT;
    }
    ScriptedNote(ScriptedOutcome("wglCreateContext", ok));
    if (!ok) return nullptr;
    ++scriptedLiveContexts;
    return new PlatformRenderContext{context};
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    bool release = !deviceContext && !renderContext;
    std::string line = release ? "wglMakeCurrent null" : "wglMakeCurrent context";
    EGLDisplay display;
    EGLConfig config;
    bool ok = !ScriptedCallFails("wglMakeCurrent") && ScriptedEGL(&display, &config);
    if (ok && release) {
        ok = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else if (ok) {
        PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
        EGLSurface surface = target ? target->window->layer->surface : EGL_NO_SURFACE;
        ok = renderContext && surface != EGL_NO_SURFACE &&
             eglMakeCurrent(display, surface, surface, renderContext->context);
    }
    ScriptedNote(ScriptedOutcome(line, ok));
    return ok ? TRUE : FALSE;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    EGLDisplay display;
    EGLConfig config;
    bool ok = renderContext && !ScriptedCallFails("wglDeleteContext") && ScriptedEGL(&display, &config);
    ScriptedNote(ScriptedOutcome("wglDeleteContext", ok));
    if (!ok) {
        if (renderContext) scriptedUnreleasedContexts.push_back(renderContext);
        return FALSE;
    }
    // A context still current is deleted once it is released, as the platform does.
    eglDestroyContext(display, renderContext->context);
    delete renderContext;
    --scriptedLiveContexts;
    return TRUE;
}

bool PresentBackendWindow(PlatformWindow*) {
    // A real swap hands the frame to the driver; without it Mesa would queue
    // frame after frame.
    glFlush();
    ++scriptedSwapCount;
    return true;
}

bool ScriptedBeginGL(int width, int height) {
    EGLDisplay display;
    EGLConfig config;
    if (!ScriptedEGL(&display, &config)) return false;
    egl.bareSurface = MakeSurface(width, height);
    egl.bareContext = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (egl.bareSurface == EGL_NO_SURFACE || egl.bareContext == EGL_NO_CONTEXT) return false;
    return eglMakeCurrent(display, egl.bareSurface, egl.bareSurface, egl.bareContext);
}

void ScriptedEndGL(void) {
    if (!egl.ready) return;
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl.bareContext != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.bareContext);
    if (egl.bareSurface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.bareSurface);
    egl.bareContext = EGL_NO_CONTEXT;
    egl.bareSurface = EGL_NO_SURFACE;
}

std::vector<PlatformRenderContext*> scriptedUnreleasedContexts;

void ScriptedResetContexts(void) {
    ScriptedEndGL();
    if (egl.ready) eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (PlatformRenderContext* renderContext : scriptedUnreleasedContexts) {
        if (egl.ready) eglDestroyContext(egl.display, renderContext->context);
        delete renderContext;
    }
    scriptedUnreleasedContexts.clear();
    scriptedLiveContexts = 0;
    scriptedSwapCount = 0;
}

// GL calls of note, journalled as the program makes them: every program on
// this layer is linked to call these first (--wrap in platform/CMakeLists.txt),
// which then make the real call. "glViewport 0,0 800x600" shows each viewport
// set, before a context exists too; "glDeleteLists 1 256" shows which lists go
// and, among the journal's platform calls, whether their context is still there.
extern "C" {

void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __real_glDeleteLists(GLuint list, GLsizei range);

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    ScriptedNote("glViewport " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                 std::to_string(height));
    __real_glViewport(x, y, width, height);
}

void __wrap_glDeleteLists(GLuint list, GLsizei range) {
    ScriptedNote("glDeleteLists " + std::to_string(list) + " " + std::to_string(range));
    __real_glDeleteLists(list, range);
}
}
