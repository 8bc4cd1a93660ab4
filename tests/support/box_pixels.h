// tests/support/box_pixels.h -- what a screenshot of a message box shows: its caption, its lines of text, its icon
#pragma once

#include "tests/support/pixels.h"

#include <vector>

// A rectangle [left, right) x [top, bottom) of an image and the count of the
// pixels in it that were looked for; empty when nothing was found.
struct PixelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    int count = 0;
    bool Empty() const { return count == 0; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A box's picture as a user reads it, top to bottom: the caption in its title
// bar (without the close button), the lines of the message, and the icon left
// of them; the buttons' line below is not kept.
struct BoxPicture {
    PixelArea caption;
    std::vector<PixelArea> messageLines;
    PixelArea icon;  // the pixels left of the message unlike the box's background
};

// Reads a picture of one box (the box's own pixels, see DrawnPictureOf).
BoxPicture ReadBox(const Image& box);

// Pixels an icon of a box has at the least, and how far apart (MeanDifference)
// the pictures of two different icons are at the least.
extern const int minimumIconPixels;
extern const double distinctIconDifference;

// The lines of text in area, top to bottom: bands of rows holding grey ink,
// split where a row holds none (so a mark joined to its letter only by
// antialiased pixels stays in its line); each with the bounds of its dark pixels.
std::vector<PixelArea> TextLines(const Image& image, const PixelArea& area);
// The parts of a line, left to right: its dark pixels split where more than
// gap columns hold none (words stay together, a title and a close button do not).
std::vector<PixelArea> LineParts(const Image& image, const PixelArea& line, int gap);

// The rectangle of image as an image of its own.
Image Crop(const Image& image, const PixelArea& area);
