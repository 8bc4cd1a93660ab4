// bench/velkarin_child.cpp -- the real program under measurement: its message box and present, wrapped at link time
//
// This child is the program itself (the SDL layer's main and WinMain, unchanged),
// linked with --wrap=ShowToolkitMessageBox,--wrap=SDL_GL_SwapWindow so that the
// SDL layer's dialog and SDL's present resolve to the functions below; the
// present calls the real SDL one.
// The start question is answered No (a window) without a person; every
// present is counted; once the measured period is over an Escape key press is
// posted, which ends the real loop the way a user does.
#include "bench/frame_meter.h"

#include "platform/sdl/gtk_message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

extern "C" {
void __real_SDL_GL_SwapWindow(SDL_Window* window);
int __wrap_ShowToolkitMessageBox(const char* utf8Caption, const char* utf8Text, UINT flags);
void __wrap_SDL_GL_SwapWindow(SDL_Window* window);
}

namespace {

const char startQuestionTitle[] = "Start FullScreen?";

bool escapePosted;

// The Escape key press that SDL would deliver for the window.
void PostEscapePress(SDL_Window* window) {
    SDL_Event press;
    std::memset(&press, 0, sizeof press);
    press.key.type = SDL_KEYDOWN;
    press.key.timestamp = SDL_GetTicks();
    press.key.windowID = SDL_GetWindowID(window);
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    press.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&press);
}

}  // namespace

int __wrap_ShowToolkitMessageBox(const char* utf8Caption, const char* utf8Text, UINT flags) {
    // The start question: No, a window of 800 x 600.
    if (std::strcmp(utf8Caption, startQuestionTitle) == 0) return IDNO;
    // Anything else reports a failure; it is shown on standard error and
    // answered at once (No to a question), which lets the program end.
    std::fprintf(stderr, "velkarin_bench_program: message box \"%s\": %s\n", utf8Caption, utf8Text);
    return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

void __wrap_SDL_GL_SwapWindow(SDL_Window* window) {
    __real_SDL_GL_SwapWindow(window);
    if (NoteFramePresented() && !escapePosted) {
        PostEscapePress(window);
        escapePosted = true;
    }
}
