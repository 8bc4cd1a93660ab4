// platform/sdl/display.cpp -- display-mode changes for fullscreen popup windows
#include "platform/sdl/sdl_state.h"

#include <cstdlib>

namespace {

// The display whose modes a fullscreen window takes: the primary one.
constexpr int primaryDisplay = 0;

struct DisplayState {
    bool modeChosen;
    SDL_DisplayMode chosenMode;
};

DisplayState displayState;

// Of the display's modes of exactly width x height, the one whose depth is
// nearest the request (on X there are often no 16-bit modes at all); a tie
// goes to the deeper mode. SDL lists deeper and faster modes first.
bool FindMode(int width, int height, int bitsPerPixel, SDL_DisplayMode* found) {
    int modeCount = SDL_GetNumDisplayModes(primaryDisplay);
    bool any = false;
    int bestDistance = 0;
    for (int index = 0; index < modeCount; ++index) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(primaryDisplay, index, &mode) != 0) continue;
        if (mode.w != width || mode.h != height) continue;
        int distance = std::abs((int)SDL_BITSPERPIXEL(mode.format) - bitsPerPixel);
        if (!any || distance < bestDistance) {
            *found = mode;
            bestDistance = distance;
            any = true;
        }
    }
    return any;
}

}  // namespace

const SDL_DisplayMode* ChosenDisplayMode() { return displayState.modeChosen ? &displayState.chosenMode : nullptr; }

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    StartVideo();
    if (mode == nullptr) {
        // Back to the desktop: every fullscreen window leaves fullscreen, which
        // makes SDL put the desktop mode back.
        displayState.modeChosen = false;
        for (int index = 0; index < maxWindows; ++index) {
            PlatformWindow& window = liveWindowSlots[index];
            if (window.inUse && (SDL_GetWindowFlags(window.layer->sdlWindow) & SDL_WINDOW_FULLSCREEN))
                SDL_SetWindowFullscreen(window.layer->sdlWindow, 0);
        }
        PutUsersModeBack();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (flags != 0 && flags != CDS_FULLSCREEN) return DISP_CHANGE_BADFLAGS;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(primaryDisplay, &desktop) != 0) return DISP_CHANGE_FAILED;

    // Fields the request leaves out keep the desktop's values.
    int width = (mode->dmFields & DM_PELSWIDTH) ? (int)mode->dmPelsWidth : desktop.w;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? (int)mode->dmPelsHeight : desktop.h;
    int bitsPerPixel =
        (mode->dmFields & DM_BITSPERPEL) ? (int)mode->dmBitsPerPel : (int)SDL_BITSPERPIXEL(desktop.format);
    // SDL would accept any mode for a fullscreen window and quietly keep the
    // desktop size, so the mode list is checked here.
    SDL_DisplayMode found;
    if (!FindMode(width, height, bitsPerPixel, &found)) return DISP_CHANGE_BADMODE;
    NoteUsersMode(found.w, found.h);
    displayState.chosenMode = found;
    displayState.modeChosen = true;
    return DISP_CHANGE_SUCCESSFUL;
}
