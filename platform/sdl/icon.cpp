// platform/sdl/icon.cpp -- the stock window icon, with the program's own picture behind it
#include "platform/sdl/sdl_state.h"

namespace {

// The 48 x 48 crate of packaging/icons, made by tools/make_icon.cpp: rows from
// the top, each pixel red, green, blue, alpha. It is compiled in, so the
// window shows it wherever the program runs from, and the program reads no
// file beyond its two pictures.
constexpr int iconSide = 48;
constexpr int iconBytesPerPixel = 4;
const unsigned char iconPixels[iconSide * iconSide * iconBytesPerPixel] = {
#include "packaging/icons/velkarin-48.inc"
};

PlatformIcon stockIcon = {nullptr};

}  // namespace

HICON LoadIconA(HINSTANCE, LPCSTR) { return &stockIcon; }

void ShowClassIcon(SDL_Window* window, HICON icon) {
    // Every icon this layer hands out is the stock one, and on Linux the
    // stock application icon is the program's own picture.
    if (icon == nullptr) return;
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(iconPixels), iconSide, iconSide,
                                           iconBytesPerPixel * 8, iconSide * iconBytesPerPixel, SDL_PIXELFORMAT_RGBA32);
    // Without the picture the window keeps the window manager's icon, as a
    // class without an icon would.
    if (picture == nullptr) return;
    SDL_SetWindowIcon(window, picture);
    SDL_FreeSurface(picture);
}
