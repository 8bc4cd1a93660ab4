// tools/make_surface.cpp -- paints the cube surface picture data/textura.bmp: a wooden crate face
//
// Usage: make_surface OUTPUT.bmp
//
// The picture is 256 x 256: a frame of dark boards around light vertical
// planks, a diagonal brace from the top-left to the bottom-right corner, nails
// at the frame's corners. Two plain marks show which way up it stands; in the
// picture as viewed (x from the left, y from the TOP, both inclusive):
// - bright plate, RGB (246, 240, 222), x 180..219, y 36..59 (top-right quadrant),
//   inside a dark outline 2 pixels wide (x 178..221, y 34..61);
// - dark mark, RGB (40, 28, 20), x 36..67, y 196..219 (lower-left quadrant).
// In the BMP's rows, stored bottom row first, the plate is at rows 196..219
// and the dark mark at rows 36..59. Everywhere else (outside the plate, its
// outline and the dark mark) the luminance 0.299 R + 0.587 G + 0.114 B lies
// between 60 and 200; those colours carry a little fixed noise.
#include "tools/bmp_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const int side = 256;
const int frameWidth = 22;
const int plankWidth = 36;
const int seamWidth = 2;
const int braceHalfWidth = 13;
const int nailInset = 11;
const int nailRadius = 3;

struct Colour {
    double r, g, b;
};

const Colour plankWood = {208, 170, 116};
const Colour frameWood = {158, 112, 66};
const Colour braceWood = {176, 128, 78};
const Colour seamShade = {96, 64, 38};
const Colour nailMetal = {120, 124, 130};
const Colour plateColour = {246, 240, 222};
const Colour plateOutline = {70, 50, 34};
const Colour darkMarkColour = {40, 28, 20};

// The marks, inclusive rectangles with y from the top.
const int plateLeft = 180, plateRight = 219, plateTop = 36, plateBottom = 59;
const int outlineWidth = 2;
const int darkLeft = 36, darkRight = 67, darkTop = 196, darkBottom = 219;

std::vector<uint8_t> picture(size_t(side) * side * 3);

// Fixed per-pixel noise in [-1, 1], the same on every run.
double Noise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 32767.5 - 1.0;
}

// Wood grain: streaks along the board with a slow waviness and fine noise.
double Grain(double along, double across, int board) {
    double wave = std::sin(across * 0.85 + 2.5 * std::sin(along * 0.045 + board * 1.7) + board);
    return 0.055 * wave + 0.025 * Noise(int(along), int(across), board);
}

void Put(int x, int y, Colour colour, double shade) {
    uint8_t* rgb = picture.data() + (size_t(y) * side + x) * 3;
    const double channels[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; c++) {
        double value = channels[c] * (1.0 + shade);
        rgb[c] = uint8_t(std::lround(value < 0 ? 0 : value > 255 ? 255 : value));
    }
}

bool Inside(int x, int y, int left, int right, int top, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

// One pixel of the crate without its marks.
void PaintCrate(int x, int y) {
    int edgeDistance = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));

    // Frame boards: top and bottom run across, the sides run down; a
    // darker line at the outer edge and where the frame meets the planks.
    if (edgeDistance < frameWidth) {
        bool across = (y < frameWidth || y >= side - frameWidth) && edgeDistance == std::min(y, side - 1 - y);
        double grain = across ? Grain(x, y, y < side / 2 ? 11 : 12) : Grain(y, x, x < side / 2 ? 13 : 14);
        double edgeShade = edgeDistance < 2 ? -0.35 : edgeDistance >= frameWidth - 2 ? -0.3 : 0.0;
        // The frame's mitred corners show as a seam along the diagonal.
        int cornerX = std::min(x, side - 1 - x), cornerY = std::min(y, side - 1 - y);
        if (std::abs(cornerX - cornerY) < 1 && edgeDistance < frameWidth) edgeShade = -0.3;
        Put(x, y, frameWood, grain + edgeShade);
        return;
    }

    // The brace lies over the planks from corner to corner, shaded at its edges.
    double braceDistance = std::abs(double(x) - double(y)) / std::sqrt(2.0);
    if (braceDistance < braceHalfWidth) {
        double along = (x + y) / std::sqrt(2.0);
        double edgeShade = braceDistance > braceHalfWidth - 2 ? -0.3 : 0.0;
        Put(x, y, braceWood, Grain(along, braceDistance * 3.0, 20) + edgeShade);
        return;
    }

    // Vertical planks with dark seams between them and a shadow under the brace.
    int inner = x - frameWidth;
    int board = inner / plankWidth;
    int inBoard = inner % plankWidth;
    if (inBoard < seamWidth) {
        Put(x, y, seamShade, 0.05 * Noise(x, y, 3));
        return;
    }
    double shadow = braceDistance < braceHalfWidth + 3 ? -0.12 : 0.0;
    double boardTint = 0.04 * std::sin(board * 2.3);
    Put(x, y, plankWood, Grain(y, inBoard, board) + boardTint + shadow);
}

void PaintNails() {
    const int corners[4][2] = {{nailInset, nailInset},
                               {side - 1 - nailInset, nailInset},
                               {nailInset, side - 1 - nailInset},
                               {side - 1 - nailInset, side - 1 - nailInset}};
    for (const auto& corner : corners)
        for (int dy = -nailRadius; dy <= nailRadius; dy++)
            for (int dx = -nailRadius; dx <= nailRadius; dx++) {
                double distance = std::sqrt(double(dx * dx + dy * dy));
                if (distance > nailRadius + 0.3) continue;
                // Lit from the upper left.
                Put(corner[0] + dx, corner[1] + dy, nailMetal, -0.08 * (dx + dy) / nailRadius);
            }
}

void PaintMarks() {
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            if (Inside(x, y, plateLeft, plateRight, plateTop, plateBottom))
                Put(x, y, plateColour, 0);
            else if (Inside(x, y, plateLeft - outlineWidth, plateRight + outlineWidth, plateTop - outlineWidth,
                            plateBottom + outlineWidth))
                Put(x, y, plateOutline, 0);
            else if (Inside(x, y, darkLeft, darkRight, darkTop, darkBottom))
                Put(x, y, darkMarkColour, 0);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) PaintCrate(x, y);
    PaintNails();
    PaintMarks();
    return WritePicture(argv[1], side, side, picture) ? 0 : 1;
}
