// platform/sdl/entry.cpp -- the process entry point: SDL video around the program's WinMain
#define SDL_MAIN_HANDLED
#include "platform/sdl/sdl_state.h"

namespace {

PlatformInstance programInstance = {"velkarin"};

}  // namespace

int main() {
    // Without video the program still runs: its message boxes fall back to
    // standard error and its window cannot be created, which it reports. With
    // no display to be reached there is no video, rather than an invisible one.
    SDL_SetMainReady();
    UseOnlyVisibleVideoDrivers();
    EndWhenTheDisplayIsLost();
    SDL_Init(SDL_INIT_VIDEO);
    char emptyCommandLine[] = "";
    int exitCode = WinMain(&programInstance, nullptr, emptyCommandLine, SW_SHOW);
    ReleasePointerWatch();
    SDL_Quit();
    return exitCode;
}
