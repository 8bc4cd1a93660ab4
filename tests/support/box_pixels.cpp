// tests/support/box_pixels.cpp -- finds a message box's icon and lines of text in a screenshot
#include "tests/support/box_pixels.h"

#include <algorithm>

namespace {

// Text is drawn dark grey on a light grey box; antialiased edges are lighter,
// so only the glyphs' cores count. An icon has colour.
const int darkCeiling = 110;
const int greySpread = 40;
const int colourSpread = 60;

int Spread(Rgb pixel) { return std::max({pixel.r, pixel.g, pixel.b}) - std::min({pixel.r, pixel.g, pixel.b}); }

bool IsDarkGrey(Rgb pixel) {
    return std::max({pixel.r, pixel.g, pixel.b}) < darkCeiling && Spread(pixel) < greySpread;
}

void Grow(PixelArea* bounds, int x, int y) {
    if (bounds->count == 0) {
        *bounds = PixelArea{x, y, x + 1, y + 1, 0};
    } else {
        bounds->left = std::min(bounds->left, x);
        bounds->top = std::min(bounds->top, y);
        bounds->right = std::max(bounds->right, x + 1);
        bounds->bottom = std::max(bounds->bottom, y + 1);
    }
    ++bounds->count;
}

}  // namespace

PixelArea ColourfulPixels(const Image& image, const PixelArea& area) {
    PixelArea found;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Spread(image.At(x, y)) >= colourSpread) Grow(&found, x, y);
    return found;
}

std::vector<PixelArea> TextLines(const Image& image, const PixelArea& area) {
    std::vector<PixelArea> lines;
    PixelArea line;
    for (int y = area.top; y < area.bottom; ++y) {
        bool rowHasText = false;
        for (int x = area.left; x < area.right; ++x)
            if (IsDarkGrey(image.At(x, y))) {
                Grow(&line, x, y);
                rowHasText = true;
            }
        if (!rowHasText && !line.Empty()) {
            lines.push_back(line);
            line = PixelArea();
        }
    }
    if (!line.Empty()) lines.push_back(line);
    return lines;
}

std::vector<PixelArea> LineParts(const Image& image, const PixelArea& line, int gap) {
    std::vector<PixelArea> parts;
    PixelArea part;
    int emptyColumns = 0;
    for (int x = line.left; x < line.right; ++x) {
        bool columnHasText = false;
        for (int y = line.top; y < line.bottom; ++y)
            if (IsDarkGrey(image.At(x, y))) {
                Grow(&part, x, y);
                columnHasText = true;
            }
        emptyColumns = columnHasText ? 0 : emptyColumns + 1;
        if (emptyColumns > gap && !part.Empty()) {
            parts.push_back(part);
            part = PixelArea();
        }
    }
    if (!part.Empty()) parts.push_back(part);
    return parts;
}

Image Crop(const Image& image, const PixelArea& area) {
    Image cropped;
    cropped.width = area.Width();
    cropped.height = area.Height();
    cropped.rgb.reserve((size_t)cropped.width * cropped.height * 3);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            Rgb pixel = image.At(x, y);
            cropped.rgb.push_back((uint8_t)pixel.r);
            cropped.rgb.push_back((uint8_t)pixel.g);
            cropped.rgb.push_back((uint8_t)pixel.b);
        }
    return cropped;
}
