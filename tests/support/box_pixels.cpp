// tests/support/box_pixels.cpp -- finds a message box's caption, lines of text and icon in a screenshot
#include "tests/support/box_pixels.h"

#include <algorithm>

namespace {

// Text is drawn dark grey on a light grey box; antialiased edges are lighter,
// so only the glyphs' cores count for a text's bounds.
const int darkCeiling = 110;
const int greySpread = 40;
// A line's rows hang together by its ink, the antialiased edges included: a
// font may join a mark to its letter (the tail of a "y", an accent) only
// through pixels lighter than the cores, and that row still belongs to the line.
const int inkCeiling = 160;
// Columns without text between a caption and its close button, and between an
// icon and its text, at the least; words are closer.
const int partGap = 10;
// How far the left ends of the lines of left-aligned text may differ.
const int alignmentSlack = 2;
// How far from the background a pixel of an icon is.
const int iconContrast = 16;

int Spread(Rgb pixel) { return std::max({pixel.r, pixel.g, pixel.b}) - std::min({pixel.r, pixel.g, pixel.b}); }

bool IsGreyBelow(Rgb pixel, int ceiling) {
    return std::max({pixel.r, pixel.g, pixel.b}) < ceiling && Spread(pixel) < greySpread;
}

bool IsDarkGrey(Rgb pixel) { return IsGreyBelow(pixel, darkCeiling); }
bool IsInk(Rgb pixel) { return IsGreyBelow(pixel, inkCeiling); }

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

std::vector<PixelArea> TextLines(const Image& image, const PixelArea& area) {
    std::vector<PixelArea> lines;
    PixelArea line;
    for (int y = area.top; y < area.bottom; ++y) {
        bool rowHasInk = false;
        for (int x = area.left; x < area.right; ++x) {
            Rgb pixel = image.At(x, y);
            if (IsDarkGrey(pixel)) Grow(&line, x, y);
            rowHasInk = rowHasInk || IsInk(pixel);
        }
        if (!rowHasInk && !line.Empty()) {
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

const int minimumIconPixels = 300;
const double distinctIconDifference = 10;

BoxPicture ReadBox(const Image& box) {
    BoxPicture picture;
    std::vector<PixelArea> lines = TextLines(box, PixelArea{0, 0, box.width, box.height, 1});
    if (lines.size() < 3) return picture;
    // The caption is the widest part of the title line (a close button is narrow).
    for (const PixelArea& part : LineParts(box, lines.front(), partGap))
        if (part.Width() > picture.caption.Width()) picture.caption = part;
    // Each message line is the last part of its band: the text stands right of
    // the icon, whose own dark pixels may share a band or have one of their own,
    // left of where the (left-aligned) text begins.
    std::vector<PixelArea> candidates;
    int textLeft = 0;
    for (size_t index = 1; index + 1 < lines.size(); ++index) {
        candidates.push_back(LineParts(box, lines[index], partGap).back());
        textLeft = std::max(textLeft, candidates.back().left);
    }
    for (const PixelArea& line : candidates)
        if (line.left >= textLeft - alignmentSlack) picture.messageLines.push_back(line);
    if (picture.messageLines.empty()) return picture;

    // Left of the message, between the title line and the buttons, a box
    // without an icon shows its background: rows of one colour each (the title
    // bar's lower edge included), the colour just left of the text. The icon is
    // what differs from it, inside the box's outline.
    const PixelArea& first = picture.messageLines.front();
    int middle = (first.top + first.bottom) / 2;
    int searchRight = textLeft - partGap;
    int searchLeft = 0;
    while (searchLeft < searchRight && !Near(box.At(searchLeft, middle), box.At(textLeft - 2, middle), 0)) ++searchLeft;
    for (int y = lines.front().bottom; y < lines.back().top; ++y) {
        Rgb background = box.At(textLeft - 2, y);
        for (int x = searchLeft; x < searchRight; ++x)
            if (!Near(box.At(x, y), background, iconContrast)) Grow(&picture.icon, x, y);
    }
    return picture;
}
