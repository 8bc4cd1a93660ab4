// tests/bmp/fuzz_bmp.cpp -- libFuzzer target: the BMP loader on arbitrary bytes
//
// Besides the sanitizers' checks it holds the loader to its contract: a
// picture comes back with sane sides and a readable pixel block and no
// report, a rejection comes back null with exactly one report.
#include "render/bmp_loader.h"

#include <cstdlib>

extern int fuzzReportCount;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzReportCount = 0;
    RgbImage* image = DecodeBmpImage(data, size);
    if (!image) {
        if (fuzzReportCount != 1) __builtin_trap();
        return 0;
    }
    if (fuzzReportCount != 0 || image->width <= 0 || image->height <= 0 || image->width > 16384 ||
        image->height > 16384 || !image->pixels)
        __builtin_trap();
    // Reading the block's last byte catches a block shorter than the sides
    // say; one read per page keeps large pictures cheap.
    volatile unsigned sum = 0;
    size_t bytes = size_t(image->width) * size_t(image->height) * 3;
    for (size_t i = 0; i < bytes; i += 4096) sum = sum + image->pixels[i];
    sum = sum + image->pixels[bytes - 1];
    free(image->pixels);
    free(image);
    return 0;
}
