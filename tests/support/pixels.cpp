// tests/support/pixels.cpp -- image read-back and colour comparison for tests
#include "tests/support/pixels.h"

#include <GL/gl.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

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
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    size_t row = size_t(width) * 3;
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
    return fclose(file) == 0 && ok;
}

std::string ToString(Rgb colour) {
    return "(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b) + ")";
}
