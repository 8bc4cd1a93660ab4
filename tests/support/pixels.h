// tests/support/pixels.h -- images read back from GL or the X screen, and colour checks
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
};

// An RGB image, row 0 at the top as a person sees it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
    Rgb At(int x, int y) const;
};

// True when every channel of a and b differs by at most tolerance.
bool Near(Rgb a, Rgb b, int tolerance);
// Mean colour of the rectangle [x0, x1) x [y0, y1).
Rgb Mean(const Image& image, int x0, int y0, int x1, int y1);
// Count of pixels in the rectangle not within tolerance of colour.
int CountUnlike(const Image& image, int x0, int y0, int x1, int y1, Rgb colour, int tolerance);
// Count of pixels in the rectangle [x0, x1) x [y0, y1), clipped to the image, whose
// every channel is at least floor (light text and highlights).
int CountBright(const Image& image, int x0, int y0, int x1, int y1, int floor);
// Mean over the image's pixels of the largest per-channel difference between a
// and b; 255 when their sizes differ or they are empty.
double MeanDifference(const Image& a, const Image& b);

// How far the picture moved from a to b, in pixels (positive: to the right
// and down): the shift within reach pixels either way (0: a quarter of the
// size) that best lays b's column and row brightness profiles (from row top
// down, below an overlay) over a's. A turn of the view moves the whole
// picture; cubes spinning in place move their profiles little.
struct Shift {
    int dx = 0;
    int dy = 0;
};
// The field repeats its columns about every third of the width, so a shift
// known to be small is measured within a smaller reach.
Shift ViewShift(const Image& a, const Image& b, int top, int reach = 0);

// Reads the current GL read buffer (width x height from the lower left) into
// an Image, flipped so that row 0 is the top.
Image ReadGLImage(int width, int height);

// Writes image as a binary PPM (ImageMagick's convert makes a PNG of it).
bool SavePpm(const Image& image, const std::string& path);

// Prints a colour for test messages.
std::string ToString(Rgb colour);
