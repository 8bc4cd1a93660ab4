// tests/bmp/bmp_loader_test.cpp -- the BMP loader on files written by the test: pixels and reports
#include "platform/bmp_loader.h"
#include "platform/scripted/scripted.h"
#include "tests/bmp/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string TempPath(const std::string& name) {
    return testing::TempDir() + "velkarin_bmp_" + std::to_string(getpid()) + "_" + name;
}

// Goes through a real file, as the program does.
RgbImage* LoadBytes(const std::string& name, const Bytes& bytes) {
    std::string path = TempPath(name + ".bmp");
    EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
    RgbImage* image = LoadBmpImage(path.c_str());
    unlink(path.c_str());
    return image;
}

void FreeImage(RgbImage* image) {
    free(image->pixels);
    free(image);
}

void ExpectOneReport(const std::string& text) {
    ASSERT_EQ(scriptedMessageBoxes.size(), 1u);
    EXPECT_EQ(scriptedMessageBoxes[0].text, text);
    EXPECT_EQ(scriptedMessageBoxes[0].caption, "Error");
    EXPECT_EQ(scriptedMessageBoxes[0].flags, UINT(MB_OK));
}

std::string OpenFailureText(const std::string& path) { return "Failed to open DIB file " + path + ".\n"; }

// Names the first pixel that differs, counted from the bottom row.
void ExpectPixels(const RgbImage* image, const Bytes& expected) {
    size_t pixelCount = expected.size() / 3;
    for (size_t i = 0; i < pixelCount; i++) {
        const uint8_t* got = image->pixels + 3 * i;
        const uint8_t* want = expected.data() + 3 * i;
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
            ADD_FAILURE() << "pixel x=" << i % image->width << " row=" << i / image->width << " (bottom first): got "
                          << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " want " << int(want[0])
                          << "," << int(want[1]) << "," << int(want[2]);
            return;
        }
    }
}

class DecodesPixels : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodesPixels, ComesOutRgbBottomRowFirstPacked) {
    const DecodeCase& fixture = GetParam();
    ASSERT_EQ(fixture.rgb.size(), size_t(fixture.width) * fixture.height * 3) << "fixture is inconsistent";
    RgbImage* image = LoadBytes(fixture.name, fixture.file);
    ASSERT_NE(image, nullptr) << (scriptedMessageBoxes.empty() ? "" : scriptedMessageBoxes[0].text);
    EXPECT_TRUE(scriptedMessageBoxes.empty());
    ASSERT_EQ(image->width, fixture.width);
    ASSERT_EQ(image->height, fixture.height);
    ASSERT_NE(image->pixels, nullptr);
    ExpectPixels(image, fixture.rgb);
    FreeImage(image);
}

INSTANTIATE_TEST_SUITE_P(Bmp, DecodesPixels, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

class ReportsFailure : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportsFailure, OnceWithItsTextAndReturnsNull) {
    const ReportCase& fixture = GetParam();
    RgbImage* image = LoadBytes(fixture.name, fixture.file);
    EXPECT_EQ(image, nullptr);
    if (image) FreeImage(image);
    ExpectOneReport(fixture.text);
}

INSTANTIATE_TEST_SUITE_P(Bmp, ReportsFailure, testing::ValuesIn(ReportCases()),
                         [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// Every file that cannot be opened as a picture gets the open-failure report
// naming its path: one that does not exist, an empty one, a directory (which
// opens as a stream on Linux but cannot be read), and no path at all.
struct OpenFailureCase {
    const char* name;
    bool nullPath;
    std::function<bool(const std::string& path)> make;  // makes what the path names
    std::function<void(const std::string& path)> clean;
};

TEST(BmpOpenFailure, ReportsThePathAndReturnsNull) {
    auto nothing = [](const std::string&) { return true; };
    auto keep = [](const std::string&) {};
    const OpenFailureCase cases[] = {
        {"missing", false, nothing, keep},
        {"empty", false, [](const std::string& path) { return WriteFileBytes(path, {}); },
         [](const std::string& path) { unlink(path.c_str()); }},
        {"directory", false, [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; },
         [](const std::string& path) { rmdir(path.c_str()); }},
        {"null", true, nothing, keep},
    };
    for (const OpenFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedMessageBoxes.clear();
        std::string path = c.nullPath ? "" : TempPath(c.name);
        ASSERT_TRUE(c.make(path));
        EXPECT_EQ(LoadBmpImage(c.nullPath ? nullptr : path.c_str()), nullptr);
        c.clean(path);
        ExpectOneReport(OpenFailureText(path));
    }
}

// A path longer than the report can hold is cut short; the text keeps its ending.
TEST(BmpOpenFailure, LongPathIsCutToFitTheReport) {
    std::string path = "/nonexistent/" + std::string(3000, 'p') + ".bmp";
    EXPECT_EQ(LoadBmpImage(path.c_str()), nullptr);
    ASSERT_EQ(scriptedMessageBoxes.size(), 1u);
    const std::string& text = scriptedMessageBoxes[0].text;
    EXPECT_LT(text.size(), 512u);
    EXPECT_GT(text.size(), 400u);
    EXPECT_EQ(text.rfind("Failed to open DIB file /nonexistent/ppp", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "pp.\n");
    EXPECT_EQ(scriptedMessageBoxes[0].caption, "Error");
}

// A file larger than any picture we accept is not read whole.
TEST(BmpSizeLimit, FileLargerThanTheBoundIsOutOfMemory) {
    std::string path = TempPath("huge.bmp");
    ASSERT_TRUE(WriteFileBytes(path, {'B', 'M'}));
    ASSERT_EQ(truncate(path.c_str(), (off_t(512) << 20) + 1), 0);
    EXPECT_EQ(LoadBmpImage(path.c_str()), nullptr);
    unlink(path.c_str());
    ExpectOneReport(outOfMemoryReport);
}

// A picture whose file spans many read blocks comes out whole: each pixel is
// (x, y, x + y) modulo 256 with y counted from the bottom.
TEST(BmpLargeFile, ReadsAcrossManyBlocks) {
    const int width = 301;  // rows of 903 bytes, padded to 904
    const int height = 700;
    const int stride = 904;
    Bytes file = {'B', 'M'};
    auto put32 = [&file](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) file.push_back(uint8_t(value >> shift));
    };
    auto put16 = [&file](uint32_t value) {
        file.push_back(uint8_t(value));
        file.push_back(uint8_t(value >> 8));
    };
    put32(uint32_t(54 + stride * height));
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    for (int field = 0; field < 6; field++) put32(0);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            file.push_back(uint8_t(x + y));
            file.push_back(uint8_t(y));
            file.push_back(uint8_t(x));
        }
        file.push_back(0);
    }
    RgbImage* image = LoadBytes("large", file);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, width);
    ASSERT_EQ(image->height, height);
    int wrong = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t* rgb = image->pixels + 3 * (size_t(y) * width + x);
            if (rgb[0] != uint8_t(x) || rgb[1] != uint8_t(y) || rgb[2] != uint8_t(x + y)) wrong++;
        }
    EXPECT_EQ(wrong, 0);
    FreeImage(image);
}

TEST(BmpMemory, EmptyBlockIsAnUnknownFormat) {
    EXPECT_EQ(DecodeBmpImage(nullptr, 0), nullptr);
    ExpectOneReport(unknownFormatReport);
}

}  // namespace
