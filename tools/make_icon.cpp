// tools/make_icon.cpp -- draws the program's icon, a crate made of the cube surface, as PNG, ICO and C array
//
// Usage: make_icon SURFACE.bmp FOLDER
//
// SURFACE.bmp is the cube surface picture (data/textura.bmp). The icon is
// that surface on the three visible faces of a cube seen from above and to
// the front, as a crate: the top lit most, the left face less, the right face
// least, on a transparent ground. Into FOLDER it writes:
// - velkarin-N.png for N = 16, 32, 48, 64, 128, 256: N x N pixels, 8-bit RGBA;
// - velkarin.ico: the sizes Windows shows (16, 24, 32, 48 as 32-bit bitmaps
//   with their transparency mask, 256 as PNG);
// - velkarin-48.inc: the 48 x 48 picture as the comma-separated bytes of a C
//   array, rows from the top, each pixel red, green, blue, alpha; the Linux
//   platform layer compiles it in as the window icon.
// The same surface gives the same bytes on every run.
#include "tools/bmp_writer.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int pngSizes[] = {16, 32, 48, 64, 128, 256};
const int icoBitmapSizes[] = {16, 24, 32, 48};
const int icoPngSize = 256;
const int embeddedSize = 48;
const int embeddedBytesPerLine = 16;

// Each icon pixel is the mean of samplesPerAxis x samplesPerAxis points, so
// the cube's edges are smooth and the surface is not aliased when shrunk.
const int samplesPerAxis = 8;

// The cube in icon coordinates (0..1 across, y downwards): the top face is a
// rhombus of half width cubeHalfWidth and half height topHalfHeight below the
// margin, the side faces hang from its two front edges by edgeHeight.
const double topMargin = 0.03;
const double cubeHalfWidth = 0.44;
const double topHalfHeight = 0.22;
const double edgeHeight = 0.50;

// Light from above and to the left.
const double topLight = 1.10;
const double leftLight = 0.90;
const double rightLight = 0.68;

struct Point {
    double x, y;
};

// A face: the surface's upper left corner lands on origin, its x axis runs
// along across and its y axis along down.
struct Face {
    Point origin, across, down;
    double light;
};

struct Surface {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

std::vector<Face> CubeFaces() {
    const Point back = {0.5, topMargin};
    const Point right = {0.5 + cubeHalfWidth, topMargin + topHalfHeight};
    const Point front = {0.5, topMargin + 2 * topHalfHeight};
    const Point left = {0.5 - cubeHalfWidth, topMargin + topHalfHeight};
    const Point downwards = {0, edgeHeight};
    auto minus = [](Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; };
    return {
        {left, minus(back, left), minus(front, left), topLight},
        {left, minus(front, left), downwards, leftLight},
        {front, minus(right, front), downwards, rightLight},
    };
}

// Where point lies on face, as surface coordinates in 0..1; false when off the face.
bool OnFace(const Face& face, Point point, double* s, double* t) {
    double dx = point.x - face.origin.x, dy = point.y - face.origin.y;
    double determinant = face.across.x * face.down.y - face.across.y * face.down.x;
    *s = (dx * face.down.y - dy * face.down.x) / determinant;
    *t = (face.across.x * dy - face.across.y * dx) / determinant;
    return *s >= 0 && *s < 1 && *t >= 0 && *t < 1;
}

// The surface's colour at (s, t) in 0..1, bilinearly between its pixels.
void SampleSurface(const Surface& surface, double s, double t, double rgb[3]) {
    double x = s * surface.width - 0.5, y = t * surface.height - 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto clampX = [&](int v) { return v < 0 ? 0 : v >= surface.width ? surface.width - 1 : v; };
    auto clampY = [&](int v) { return v < 0 ? 0 : v >= surface.height ? surface.height - 1 : v; };
    for (int c = 0; c < 3; c++) {
        auto at = [&](int px, int py) {
            return double(surface.rgb[(size_t(clampY(py)) * surface.width + clampX(px)) * 3 + c]);
        };
        double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
        double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
        rgb[c] = top * (1 - fy) + bottom * fy;
    }
}

// The icon at size x size: RGBA, rows from the top, colour not premultiplied.
std::vector<uint8_t> DrawIcon(const Surface& surface, int size) {
    const std::vector<Face> faces = CubeFaces();
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    for (int py = 0; py < size; py++)
        for (int px = 0; px < size; px++) {
            double sum[3] = {0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samplesPerAxis; sy++)
                for (int sx = 0; sx < samplesPerAxis; sx++) {
                    Point point = {(px + (sx + 0.5) / samplesPerAxis) / size,
                                   (py + (sy + 0.5) / samplesPerAxis) / size};
                    for (const Face& face : faces) {
                        double s, t;
                        if (!OnFace(face, point, &s, &t)) continue;
                        double colour[3];
                        SampleSurface(surface, s, t, colour);
                        for (int c = 0; c < 3; c++) sum[c] += std::fmin(255.0, colour[c] * face.light);
                        covered++;
                        break;
                    }
                }
            if (covered == 0) continue;
            uint8_t* out = rgba.data() + (size_t(py) * size + px) * 4;
            for (int c = 0; c < 3; c++) out[c] = uint8_t(std::lround(sum[c] / covered));
            out[3] = uint8_t(std::lround(255.0 * covered / (samplesPerAxis * samplesPerAxis)));
        }
    return rgba;
}

void PutBig32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

void PutChunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
    PutBig32(png, uint32_t(data.size()));
    size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // The check sum covers the chunk's type and data.
    uLong crc = crc32(0, png.data() + typeAt, uInt(png.size() - typeAt));
    PutBig32(png, uint32_t(crc));
}

uint8_t Paeth(int left, int up, int upLeft) {
    int estimate = left + up - upLeft;
    int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up), toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return uint8_t(left);
    return uint8_t(toUp <= toUpLeft ? up : upLeft);
}

// Each row with the filter (of the five PNG has) whose output has the
// smallest sum of magnitudes, the usual choice that compresses well.
std::vector<uint8_t> FilteredRows(const std::vector<uint8_t>& rgba, int size) {
    const size_t rowBytes = size_t(size) * 4;
    const int bytesPerPixel = 4;
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> zeroRow(rowBytes, 0), candidate(rowBytes), best(rowBytes);
    for (int y = 0; y < size; y++) {
        const uint8_t* row = rgba.data() + y * rowBytes;
        const uint8_t* above = y > 0 ? row - rowBytes : zeroRow.data();
        long bestScore = -1;
        uint8_t bestFilter = 0;
        for (uint8_t filter = 0; filter < 5; filter++) {
            long score = 0;
            for (size_t i = 0; i < rowBytes; i++) {
                int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
                int upLeft = i >= bytesPerPixel ? above[i - bytesPerPixel] : 0;
                int predicted = filter == 0   ? 0
                                : filter == 1 ? left
                                : filter == 2 ? above[i]
                                : filter == 3 ? (left + above[i]) / 2
                                              : Paeth(left, above[i], upLeft);
                candidate[i] = uint8_t(row[i] - predicted);
                score += std::abs(int(int8_t(candidate[i])));
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestFilter = filter;
                best = candidate;
            }
        }
        filtered.push_back(bestFilter);
        filtered.insert(filtered.end(), best.begin(), best.end());
    }
    return filtered;
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t bitDepth = 8, colourTypeRgba = 6;
    std::vector<uint8_t> png(signature, signature + 8);

    std::vector<uint8_t> header;
    PutBig32(header, uint32_t(size));
    PutBig32(header, uint32_t(size));
    header.push_back(bitDepth);
    header.push_back(colourTypeRgba);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // not interlaced
    PutChunk(png, "IHDR", header);

    std::vector<uint8_t> raw = FilteredRows(rgba, size);
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// An icon image as Windows stores small sizes: a bitmap header of twice the
// height (colour rows and mask rows), 32-bit BGRA rows from the bottom, then
// the 1-bit mask (set where the icon is fully transparent), rows padded to 4 bytes.
std::vector<uint8_t> EncodeIconBitmap(const std::vector<uint8_t>& rgba, int size) {
    const uint32_t infoHeaderBytes = 40;
    const uint32_t maskStride = (uint32_t(size) + 31) / 32 * 4;
    std::vector<uint8_t> bitmap;
    AppendLittle32(bitmap, infoHeaderBytes);
    AppendLittle32(bitmap, uint32_t(size));
    AppendLittle32(bitmap, uint32_t(size) * 2);
    AppendLittle16(bitmap, 1);   // planes
    AppendLittle16(bitmap, 32);  // bits per pixel
    AppendLittle32(bitmap, 0);   // uncompressed
    AppendLittle32(bitmap, uint32_t(size) * size * 4 + maskStride * size);
    for (int unused = 0; unused < 4; unused++) AppendLittle32(bitmap, 0);
    for (int y = size - 1; y >= 0; y--)
        for (int x = 0; x < size; x++) {
            const uint8_t* pixel = rgba.data() + (size_t(y) * size + x) * 4;
            bitmap.push_back(pixel[2]);
            bitmap.push_back(pixel[1]);
            bitmap.push_back(pixel[0]);
            bitmap.push_back(pixel[3]);
        }
    for (int y = size - 1; y >= 0; y--) {
        std::vector<uint8_t> maskRow(maskStride, 0);
        for (int x = 0; x < size; x++)
            if (rgba[(size_t(y) * size + x) * 4 + 3] == 0) maskRow[x / 8] |= uint8_t(0x80 >> (x % 8));
        bitmap.insert(bitmap.end(), maskRow.begin(), maskRow.end());
    }
    return bitmap;
}

// The ICO container: its header, one 16-byte directory entry per image, the images.
std::vector<uint8_t> EncodeIco(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
    const uint32_t headerBytes = 6, entryBytes = 16;
    const uint16_t iconType = 1;
    std::vector<uint8_t> ico;
    AppendLittle16(ico, 0);
    AppendLittle16(ico, iconType);
    AppendLittle16(ico, uint32_t(images.size()));
    uint32_t offset = headerBytes + entryBytes * uint32_t(images.size());
    for (const auto& image : images) {
        // A side of 256 is written as 0, which the one byte cannot hold.
        ico.push_back(uint8_t(image.first & 0xFF));
        ico.push_back(uint8_t(image.first & 0xFF));
        ico.push_back(0);  // not a palette image
        ico.push_back(0);
        AppendLittle16(ico, 1);   // planes
        AppendLittle16(ico, 32);  // bits per pixel
        AppendLittle32(ico, uint32_t(image.second.size()));
        AppendLittle32(ico, offset);
        offset += uint32_t(image.second.size());
    }
    for (const auto& image : images) ico.insert(ico.end(), image.second.begin(), image.second.end());
    return ico;
}

std::vector<uint8_t> CArrayText(const std::vector<uint8_t>& rgba) {
    std::string text;
    char number[8];
    for (size_t i = 0; i < rgba.size(); i++) {
        std::snprintf(number, sizeof number, "%u,", unsigned(rgba[i]));
        text += number;
        text += (i + 1) % embeddedBytesPerLine == 0 ? "\n" : " ";
    }
    if (!text.empty() && text.back() == ' ') text.back() = '\n';
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written) std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SURFACE.bmp FOLDER\n", argv[0]);
        return 2;
    }
    Surface surface;
    if (!ReadPicture(argv[1], &surface.width, &surface.height, &surface.rgb)) return 1;
    const std::string folder = argv[2];

    bool written = true;
    for (int size : pngSizes)
        written = WriteFile(folder + "/velkarin-" + std::to_string(size) + ".png",
                            EncodePng(DrawIcon(surface, size), size)) &&
                  written;

    std::vector<std::pair<int, std::vector<uint8_t>>> icoImages;
    for (int size : icoBitmapSizes) icoImages.push_back({size, EncodeIconBitmap(DrawIcon(surface, size), size)});
    icoImages.push_back({icoPngSize, EncodePng(DrawIcon(surface, icoPngSize), icoPngSize)});
    written = WriteFile(folder + "/velkarin.ico", EncodeIco(icoImages)) && written;

    written = WriteFile(folder + "/velkarin-" + std::to_string(embeddedSize) + ".inc",
                        CArrayText(DrawIcon(surface, embeddedSize))) &&
              written;
    return written ? 0 : 1;
}
