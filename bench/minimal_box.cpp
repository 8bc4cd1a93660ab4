// bench/minimal_box.cpp -- the reference for the start question: a GTK 3 program that shows the same dialog and nothing else
//
// It is the SDL layer's GTK dialog (platform/sdl/gtk_message_box.cpp, unchanged)
// in a program that links GTK alone: no SDL, no GL, no system code. What the
// dialog asks of the rest of the layer (the lost-display handler, starting
// video and loading GL while it is shown) does nothing here, and a lost
// display or a quit signal simply ends it.
#include "platform/sdl/gtk_message_box.h"

#include "platform/sdl/sdl_state.h"

#include <cstdlib>

void EndWhenTheDisplayIsLost() {}
void EndOnLostWaylandDisplay() { std::exit(1); }
void EndOnQuitRequest() { std::exit(0); }
void EndIfTheXDisplayHasGone(struct _XDisplay*) {}
void EndIfTheCompositorHasGone(struct wl_display*) {}
void EndIfTheCompositorDoesNotAnswer() {}
void StartVideo() {}
void StartLoadingGl(void (*)()) {}
void LoadGlForWindows() {}
void ReleaseGlForWindows() {}
void WaitForGlLoader() {}

int main() {
    int answer = ShowToolkitMessageBox("Start FullScreen?", "Would You Like To Run In Fullscreen Mode?",
                                       MB_YESNO | MB_ICONQUESTION);
    return answer == 0 ? 1 : 0;
}
