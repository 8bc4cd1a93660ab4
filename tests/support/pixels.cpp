// tests/support/pixels.cpp -- image read-back and colour comparison for tests
#include "tests/support/pixels.h"

#include <GL/gl.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

// Reads frames back from GL, saves them and reduces them to figures a test can check: mean
// colours, pixel counts, differences and shifts. The measurements fetch pixels through Image::At,
// which checks no bounds; CountBright clips its rectangle first, while Mean and CountUnlike need
// one that lies inside the image. ViewShift turns each picture into brightness profiles with
// Profile and lets BestOffset slide one over the other.
Rgb Image::At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Rgb Mean(const Image& image, int x0, int y0, int x1, int y1) {
    long sum[3] = {0, 0, 0};
    long count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = image.At(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            ++count;
        }
    // An empty rectangle gives black instead of a division by zero.
    if (count == 0) return Rgb{0, 0, 0};
    return Rgb{int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
}

int CountUnlike(const Image& image, int x0, int y0, int x1, int y1, Rgb colour, int tolerance) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(image.At(x, y), colour, tolerance)) ++count;
    return count;
}

Image ReadGLImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * height * 3);
    std::vector<uint8_t> bottomUp(size_t(width) * height * 3);
    // Rows are packed without padding to match bottomUp. With an alignment of 4, a row of 5 pixels
    // would take 16 bytes instead of 15 and the read would run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    size_t row = size_t(width) * 3;
    // GL delivers the bottom row first: with height 3, row 0 of the image is copied from row 2 of
    // bottomUp.
    for (int y = 0; y < height; ++y)
        std::copy(bottomUp.begin() + (height - 1 - y) * row, bottomUp.begin() + (height - y) * row,
                  image.rgb.begin() + y * row);
    return image;
}

bool SavePpm(const Image& image, const std::string& path) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    bool ok = fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    // fclose stands first so that the file is closed even after a short write; its own result
    // counts too, as buffered bytes may fail only then.
    return fclose(file) == 0 && ok;
}

std::string ToString(Rgb colour) {
    return "(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b) + ")";
}

int CountBright(const Image& image, int x0, int y0, int x1, int y1, int floor) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            Rgb c = image.At(x, y);
            if (c.r >= floor && c.g >= floor && c.b >= floor) ++count;
        }
    return count;
}

double MeanDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        // Pixels (10, 20, 30) and (12, 15, 30) differ by 2, 5 and 0, so they add 5.
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        sum += largest;
    }
    return sum / double(a.width * a.height);
}

namespace {

// Brightness summed along columns (across) or rows (down) from row top, then blurred.
std::vector<double> Profile(const Image& image, int top, bool columns) {
    const int length = columns ? image.width : image.height - top;
    std::vector<double> sums(length > 0 ? length : 0, 0.0);
    for (int y = top; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Rgb c = image.At(x, y);
            sums[columns ? x : y - top] += c.r + c.g + c.b;
        }
    // A blur of a few pixels keeps the best fit from resting on texture detail.
    const int radius = 4;
    std::vector<double> blurred(sums.size(), 0.0);
    for (int i = 0; i < (int)sums.size(); ++i) {
        int from = i - radius < 0 ? 0 : i - radius;
        int to = i + radius >= (int)sums.size() ? (int)sums.size() - 1 : i + radius;
        for (int j = from; j <= to; ++j) blurred[i] += sums[j];
        // The window is cut off at the ends, so the sum is divided by the entries really added: 5
        // at index 0, 9 in the middle of a long profile. A fixed divisor would darken the edges.
        blurred[i] /= to - from + 1;
    }
    return blurred;
}

// The offset d (|d| at most reach, or a quarter of the length for 0) with b[i + d] nearest a[i] on average.
int BestOffset(const std::vector<double>& a, const std::vector<double>& b, int reach) {
    const int length = (int)a.size();
    // At most a quarter, so that three quarters of the profiles still overlap: a length of 800
    // allows 200 either way and leaves at least 600 pairs.
    if (reach <= 0 || reach > length / 4) reach = length / 4;
    int best = 0;
    double bestError = -1;
    for (int d = -reach; d <= reach; ++d) {
        double error = 0;
        int count = 0;
        for (int i = 0; i < length; ++i) {
            if (i + d < 0 || i + d >= length) continue;
            error += std::abs(a[i] - b[i + d]);
            ++count;
        }
        if (count == 0) continue;
        // Larger offsets compare fewer pairs, so sums would favour them; the average makes offsets
        // comparable.
        error /= count;
        // A negative bestError means nothing was measured yet. On a tie the offset tried first,
        // the lower one, stays.
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = d;
        }
    }
    return best;
}

}  // namespace

Shift ViewShift(const Image& a, const Image& b, int top, int reach) {
    Shift shift;
    // Sizes that differ, or a top that leaves no rows, give a shift of 0, 0, just as an unmoved
    // picture does.
    if (a.width != b.width || a.height != b.height || a.height <= top) return shift;
    // An edge at column 100 in a and 130 in b fits best at d = 30, so dx is 30, to the right.
    shift.dx = BestOffset(Profile(a, top, true), Profile(b, top, true), reach);
    shift.dy = BestOffset(Profile(a, top, false), Profile(b, top, false), reach);
    return shift;
}
