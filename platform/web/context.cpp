// platform/web/context.cpp -- device contexts, the pixel format and GL contexts over the canvas's WebGL context
#include "platform/web/web_state.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

// A window's one pixel format is the canvas's, 8 bits a channel and a depth buffer.
constexpr int offeredColourBits = 24;
constexpr int offeredDepthBits = 16;
constexpr int maxRenderContexts = 1;
const char* const canvasSelector = "#screen";

struct ContextState {
    PlatformRenderContext contexts[maxRenderContexts];
    // The canvas has one WebGL context for its whole life: it is made with the
    // first GL context and kept, and every GL context lives in it in turn.
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webGl;
    bool lost;
};

ContextState contextState;

PlatformRenderContext* RenderContextOfHandle(HGLRC renderContext) {
    for (PlatformRenderContext& slot : contextState.contexts)
        if (&slot == renderContext && slot.inUse) return &slot;
    return nullptr;
}

bool MakeCanvasContext() {
    if (contextState.webGl > 0) return true;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // An opaque canvas (the program clears with alpha 0.5), no smoothing of
    // edges, a depth buffer and no stencil, WebGL 1.
    attributes.alpha = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // WebGL 1 itself is all the layer draws with. Emscripten would otherwise
    // enable every extension the browser offers, and some change how the
    // browser translates and runs the shaders: SwiftShader drew a page with
    // them all enabled at about four fifths of its frame rate without.
    attributes.enableExtensionsByDefault = EM_FALSE;
    contextState.webGl = emscripten_webgl_create_context(canvasSelector, &attributes);
    return contextState.webGl > 0;
}

}  // namespace

// Waits for the next animation frame: the browser presents what was drawn.
EM_JS(void, WebWaitForNextFrame, (),
      { Asyncify.handleSleep(function(wakeUp) { VelkarinLayer.waitForFrame(wakeUp); }); });

bool WebGlContextLost() { return contextState.lost; }

void NoteWebGlContextLost() { contextState.lost = true; }

// Every window is drawn with GL, on the canvas.
bool WindowDrawsGl(const PlatformWindow&) { return true; }

bool FormatHasBitsOf(const PlatformWindow&, const PIXELFORMATDESCRIPTOR& request) {
    return request.cColorBits <= offeredColourBits && request.cDepthBits <= offeredDepthBits;
}

HGLRC wglCreateContext(HDC deviceContext) {
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    if (target == nullptr || target->pixelFormat == 0 || contextState.lost) return nullptr;
    PlatformRenderContext* record = nullptr;
    for (PlatformRenderContext& slot : contextState.contexts)
        if (!slot.inUse) {
            record = &slot;
            break;
        }
    if (record == nullptr || !MakeCanvasContext()) return nullptr;
    // The new context starts from GL's initial state; the platform leaves
    // whatever was current before current, and here nothing else can be.
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
    emscripten_webgl_make_context_current(contextState.webGl);
    bool started = FixedFunctionStart();
    emscripten_webgl_make_context_current(previous);
    if (!started) return nullptr;
    record->inUse = true;
    return record;
}

BOOL wglMakeCurrent(HDC deviceContext, HGLRC renderContext) {
    if (renderContext == nullptr) {
        FixedFunctionSetCurrent(false);
        emscripten_webgl_make_context_current(0);
        return TRUE;
    }
    PlatformDeviceContext* target = DeviceContextOfHandle(deviceContext);
    PlatformRenderContext* record = RenderContextOfHandle(renderContext);
    if (target == nullptr || record == nullptr || target->pixelFormat == 0) return FALSE;
    if (emscripten_webgl_make_context_current(contextState.webGl) != EMSCRIPTEN_RESULT_SUCCESS) return FALSE;
    FixedFunctionSetCurrent(true);
    return TRUE;
}

BOOL wglDeleteContext(HGLRC renderContext) {
    PlatformRenderContext* record = RenderContextOfHandle(renderContext);
    if (record == nullptr) return FALSE;
    // Everything the context owned goes with it; the WebGL context stays for the next one.
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
    emscripten_webgl_make_context_current(contextState.webGl);
    FixedFunctionRelease();
    // A context that was current is current no more, as on the platform.
    emscripten_webgl_make_context_current(previous == contextState.webGl ? 0 : previous);
    *record = PlatformRenderContext{};
    return TRUE;
}

bool PresentBackendWindow(PlatformWindow*) {
    // The browser shows the drawing when the program yields to it; the next
    // frame is drawn at the display's next refresh.
    WebWaitForNextFrame();
    return true;
}
