// tests/bmp/regressions_test.cpp -- the loader over every file that once misbehaved, against its recorded outcome
//
// Each file tests/bmp/regressions/NAME.bmp has a NAME.expect beside it: a
// first line "image WIDTHxHEIGHT" when the loader must accept it, or
// "report TEXT" with the exact text of the one report it must give; then
// lines "pixel X Y R G B" (Y from the bottom row) for an accepted picture.
#include "render/bmp_loader.h"
#include "platform/scripted/scripted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RegressionFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(VELKARIN_BMP_REGRESSIONS))
        if (entry.path().extension() == ".bmp") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Expectation {
    std::string outcome;
    std::vector<std::string> pixelLines;
};

Expectation ReadExpectation(const std::string& name) {
    std::ifstream file(std::string(VELKARIN_BMP_REGRESSIONS) + "/" + name + ".expect");
    Expectation expectation;
    std::getline(file, expectation.outcome);
    std::string line;
    while (std::getline(file, line))
        if (!line.empty()) expectation.pixelLines.push_back(line);
    return expectation;
}

void ExpectPixel(const RgbImage& image, const std::string& line) {
    std::istringstream fields(line);
    std::string word;
    int x = -1, y = -1, red = -1, green = -1, blue = -1;
    fields >> word >> x >> y >> red >> green >> blue;
    ASSERT_TRUE(word == "pixel" && fields && x >= 0 && x < image.width && y >= 0 && y < image.height) << line;
    const uint8_t* rgb = image.pixels + (size_t(y) * image.width + x) * 3;
    EXPECT_EQ(int(rgb[0]), red) << line;
    EXPECT_EQ(int(rgb[1]), green) << line;
    EXPECT_EQ(int(rgb[2]), blue) << line;
}

class RegressionFile : public testing::TestWithParam<std::string> {};

TEST_P(RegressionFile, GivesItsRecordedOutcome) {
    Expectation expected = ReadExpectation(GetParam());
    ASSERT_FALSE(expected.outcome.empty()) << "no " << GetParam() << ".expect";
    std::string path = std::string(VELKARIN_BMP_REGRESSIONS) + "/" + GetParam() + ".bmp";
    RgbImage* image = LoadBmpImage(path.c_str());

    if (image) {
        EXPECT_EQ("image " + std::to_string(image->width) + "x" + std::to_string(image->height), expected.outcome);
        EXPECT_TRUE(scriptedMessageBoxes.empty());
        for (const std::string& line : expected.pixelLines) ExpectPixel(*image, line);
        free(image->pixels);
        free(image);
    } else {
        ASSERT_EQ(scriptedMessageBoxes.size(), 1u);
        EXPECT_EQ(scriptedMessageBoxes[0].caption, "Error");
        EXPECT_EQ("report " + scriptedMessageBoxes[0].text, expected.outcome);
    }
}

INSTANTIATE_TEST_SUITE_P(Bmp, RegressionFile, testing::ValuesIn(RegressionFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
