// tests/bmp/bmp_loader_test.cpp -- the BMP loader on files written by the test: pixels and reports
#include "platform/picture_file.h"
#include "render/bmp_loader.h"
#include "platform/scripted/scripted.h"
#include "tests/bmp/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// Bytes this process has read from files and devices so far (rchar of
// /proc/self/io), and at most how many one reading of the count adds itself.
const long ownReadOfTheCount = 4096;
long BytesReadByThisProcess() {
    FILE* io = fopen("/proc/self/io", "r");
    if (io == nullptr) return -1;
    long bytes = -1;
    char name[32];
    long value;
    while (fscanf(io, "%31s %ld", name, &value) == 2)
        if (std::string(name) == "rchar:") bytes = value;
    fclose(io);
    return bytes;
}

// Names the first pixel that differs, counted from the bottom row.
void ExpectPixels(const RgbImage* image, const Bytes& expected) {
    size_t pixelCount = expected.size() / 3;
    for (size_t i = 0; i < pixelCount; i++) {
        const uint8_t* got = image->pixels + 3 * i;
        const uint8_t* want = expected.data() + 3 * i;
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
            ADD_FAILURE() << "pixel x=" << i % image->width << " row=" << i / image->width << " (bottom first): got "
                          << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " want " << int(want[0]) << ","
                          << int(want[1]) << "," << int(want[2]);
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

// A file that does not exist, an empty one and no path at all get the
// open-failure report naming the path.
struct OpenFailureCase {
    const char* name;
    bool nullPath;
    bool (*make)(const std::string& path);  // makes what the path names
};

TEST(BmpOpenFailure, ReportsThePathAndReturnsNull) {
    const OpenFailureCase cases[] = {
        {"missing", false, [](const std::string&) { return true; }},
        {"empty", false, [](const std::string& path) { return WriteFileBytes(path, {}); }},
        {"null", true, [](const std::string&) { return true; }},
    };
    for (const OpenFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedMessageBoxes.clear();
        std::string path = c.nullPath ? "" : TempPath(c.name);
        ASSERT_TRUE(c.make(path));
        EXPECT_EQ(LoadBmpImage(c.nullPath ? nullptr : path.c_str()), nullptr);
        if (!c.nullPath) unlink(path.c_str());
        ExpectOneReport(OpenFailureText(path));
    }
}

// What is not a regular file opens as a stream on Linux (a FIFO would first
// wait for a writer, a device would give bytes without end); Windows' fopen
// refuses a directory at once. Each is an open failure, at once, with nothing read.
struct NotAFileCase {
    const char* name;
    std::string (*make)(const std::string& path);  // makes the thing at path, returns what to open
};

const NotAFileCase notAFileCases[] = {
    {"Directory", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0 ? path : ""; }},
    {"Fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0 ? path : ""; }},
    {"EndlessDevice", [](const std::string&) { return std::string("/dev/zero"); }},
    {"LinkToADevice", [](const std::string& path) { return symlink("/dev/urandom", path.c_str()) == 0 ? path : ""; }},
};

class NotARegularFile : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotARegularFile, DoesNotOpenAndIsAnOpenFailureOfTheLoader) {
    std::string path = TempPath(GetParam().name);
    std::string opened = GetParam().make(path);
    ASSERT_FALSE(opened.empty()) << path;
    long readBefore = BytesReadByThisProcess();
    EXPECT_FALSE(PictureFileOpens(opened.c_str()));
    EXPECT_EQ(LoadBmpImage(opened.c_str()), nullptr);
    long readAfter = BytesReadByThisProcess();
    remove(path.c_str());
    ExpectOneReport(OpenFailureText(opened));
    EXPECT_LT(readAfter - readBefore, ownReadOfTheCount) << "bytes read from " << opened;
}

INSTANTIATE_TEST_SUITE_P(Bmp, NotARegularFile, testing::ValuesIn(notAFileCases),
                         [](const testing::TestParamInfo<NotAFileCase>& info) { return info.param.name; });

TEST(BmpOpenFailure, ARegularFileOpens) {
    std::string path = TempPath("regular.bmp");
    ASSERT_TRUE(WriteFileBytes(path, {'B'}));
    EXPECT_TRUE(PictureFileOpens(path.c_str()));
    unlink(path.c_str());
    EXPECT_FALSE(PictureFileOpens(path.c_str()));
    EXPECT_FALSE(PictureFileOpens(nullptr));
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

// A picture at the start of a 1 GB file (sparse: the rest reads as zeros)
// decodes, and the loader reads no more of the file than its headers call for.
TEST(BmpLargeFile, OnlyWhatTheHeadersCallForIsRead) {
    std::string path = TempPath("sparse.bmp");
    Bytes picture = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
    picture.resize(54);
    picture.insert(picture.end(), {0, 0, 255, 0});  // one red pixel, its row padded
    ASSERT_TRUE(WriteFileBytes(path, picture));
    ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
    long readBefore = BytesReadByThisProcess();
    RgbImage* image = LoadBmpImage(path.c_str());
    long readAfter = BytesReadByThisProcess();
    unlink(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->pixels[0], 255);
    EXPECT_EQ(image->pixels[1], 0);
    FreeImage(image);
    EXPECT_TRUE(scriptedMessageBoxes.empty());
    EXPECT_LT(readAfter - readBefore, 1 << 20) << "bytes read";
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
