// platform/sdl/entry.cpp -- the process entry point: the command line, then SDL video around the program's WinMain
#define SDL_MAIN_HANDLED
#include "platform/sdl/sdl_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

PlatformInstance programInstance = {"velkarin"};

#define VELKARIN_USAGE "Usage: velkarin [--help | --version]\n"
const char usageLine[] = VELKARIN_USAGE;

const char helpText[] =
    VELKARIN_USAGE "Velkarin " VELKARIN_VERSION
                   " -- fly through a field of spinning cubes in fog (OpenGL 1.1).\n"
                   "At start it asks whether to run fullscreen (800 x 600) or in a window.\n"
                   "\n"
                   "Keys:\n"
                   "  mouse motion                    look around\n"
                   "  Up arrow, left mouse button     fly forward\n"
                   "  Down arrow, right mouse button  fly backward\n"
                   "  Left / Right arrow              turn left / right\n"
                   "  Page Up / Page Down             look up / down\n"
                   "  Shift (held)                    slow movement\n"
                   "  R                               reset the camera\n"
                   "  L / T / F (held)                lighting / texturing / fog off\n"
                   "  1 / 2 / 3                       fog: exponential / exponential squared / linear\n"
                   "  H (held)                        help screen\n"
                   "  F1                              switch between fullscreen and windowed\n"
                   "  Escape                          quit\n"
                   "\n"
                   "Pictures: data/font.bmp and data/textura.bmp, read relative to the folder it\n"
                   "runs in. The installed velkarin command starts it in the folder that holds\n"
                   "them (/usr/share/velkarin from the Debian package).\n"
                   "\n"
                   "Environment:\n"
                   "  SDL_VIDEODRIVER  x11 or wayland: the display to use (by default the first\n"
                   "                   that can be reached; with none, messages go to standard error)\n"
                   "  LP_NUM_THREADS   threads of Mesa's software renderer; 0 draws on the\n"
                   "                   program's own thread\n"
                   "\n"
                   "Options:\n"
                   "  --help     show this help and exit\n"
                   "  --version  show the version and exit\n";

const char versionText[] = "Velkarin " VELKARIN_VERSION "\n";

constexpr int printFailedExitCode = 1;
constexpr int usageExitCode = 2;

// Prints text on standard output; the exit code of an answered option.
int PrintAndEnd(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::perror("velkarin: standard output");
        return printFailedExitCode;
    }
    return 0;
}

// The program takes no arguments but the two that answer at once, without
// opening anything. An exit code, or -1 when the program is to run.
int AnswerCommandLine(int argc, char** argv) {
    if (argc <= 1) return -1;
    bool helpAsked = std::strcmp(argv[1], "--help") == 0;
    bool versionAsked = std::strcmp(argv[1], "--version") == 0;
    if (argc == 2 && helpAsked) return PrintAndEnd(helpText);
    if (argc == 2 && versionAsked) return PrintAndEnd(versionText);
    // Anything else, a second argument after either option too, is an error.
    const char* unexpected = helpAsked || versionAsked ? argv[2] : argv[1];
    std::fprintf(stderr, "velkarin: unexpected argument '%s'\n%s", unexpected, usageLine);
    return usageExitCode;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = AnswerCommandLine(argc, argv);
    if (answered >= 0) return answered;

    // Without video the program still runs: its message boxes fall back to
    // standard error and its window cannot be created, which it reports. With
    // no display to be reached there is no video, rather than an invisible one.
    // SDL is loaded and its video started later, while the start question is
    // on the screen.
    // SDL names its Wayland windows by this (X windows are named as they are
    // made); set now, before any thread reads the environment.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", programWindowName, 1);
    EndWhenTheDisplayIsLost();
    // The quit signals are the layer's from the start: each box hands them to
    // GLib for its wait and back again, and SDL, loaded while the first box is
    // shown, leaves a signal someone has taken alone.
    TakeQuitSignals();
    // WinMain ignores its command line; the arguments were answered above.
    char emptyCommandLine[] = "";
    int exitCode = WinMain(&programInstance, nullptr, emptyCommandLine, SW_SHOW);
    ReleaseGlForWindows();
    ReleasePointerWatch();
    SDL_Quit();
    return exitCode;
}
