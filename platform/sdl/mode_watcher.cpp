// platform/sdl/mode_watcher.cpp -- velkarin-mode-watcher: puts the user's mode back when the program ends without doing so itself
//
// Started by the program at its first change of the display mode, with its
// end of a socket as standard input. The program tells it, a line at a time:
//   "keep OUTPUT CRTC MODE WIDTH HEIGHT WIDTHMM HEIGHTMM"  a mode of its own is in force; this is the user's
//   "done"                                                 the user's mode is back
//   "restore"                                              put it back now and answer "r" (the program is ending)
// When the socket closes while a mode is kept (the program was killed or
// crashed), the watcher puts the user's mode back and ends.
#include "platform/sdl/screen_modes.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const int programSocket = 0;
const char restoredAnswer = 'r';

// X connection losses end only the restore, not with a word from Xlib.
int EndQuietly(Display*) { _exit(0); }

void PutBack(const char* displayName, const ScreenMode& user) {
    XSetIOErrorHandler(EndQuietly);
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) return;
    ShowScreenMode(display, user);
    ForgetUsersMode(display);
    XCloseDisplay(display);
}

bool ParseKeep(const std::string& line, ScreenMode* user) {
    return std::sscanf(line.c_str(), "keep %lu %lu %lu %d %d %d %d", &user->output, &user->crtc, &user->mode,
                       &user->width, &user->height, &user->widthMm, &user->heightMm) == 7;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    // The display the program shows on; without one there is nothing to watch.
    if (argumentCount != 2) return 2;
    const char* displayName = arguments[1];
    bool keeping = false;
    ScreenMode user = {};
    std::string pending;
    char buffer[256];
    for (;;) {
        ssize_t got = read(programSocket, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, (size_t)got);
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("keep ", 0) == 0) {
                keeping = ParseKeep(line, &user);
            } else if (line == "done") {
                keeping = false;
            } else if (line == "restore") {
                if (keeping) PutBack(displayName, user);
                keeping = false;
                while (write(programSocket, &restoredAnswer, 1) < 0 && errno == EINTR) {}
            }
        }
    }
    // The program has gone: killed, crashed, or ended without its mode put back.
    if (keeping) PutBack(displayName, user);
    return 0;
}
