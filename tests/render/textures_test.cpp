// tests/render/textures_test.cpp -- the two textures made from picture files in a scratch directory
#include "render/bmp_loader.h"
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// "Chyba načítania obrázka." in Windows-1250.
const std::string pictureFailedText = "Chyba na\xE8\xEDtania obr\xE1zka.";

// LoadTextures reads relative data/ paths and needs a current GL context, so each test gets a
// scratch folder first and a context second, undone in reverse order. The tests write pictures,
// call LoadTextures, then check textureNames, scriptedMessageBoxes and the texels GL gives back.
class TexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(EnterScratchFolder("render", true).empty());
        ASSERT_TRUE(ScriptedBeginGL(64, 64));
    }
    void TearDown() override {
        ScriptedEndGL();
        LeaveScratchFolder();
    }
};

// The text is the same for either picture; only the caption tells which file failed.
void ExpectPictureBox(const ScriptedMessageBox& box, const char* fileName) {
    EXPECT_FALSE(box.hasOwner);
    EXPECT_EQ(box.text, pictureFailedText);
    EXPECT_EQ(box.caption, fileName);
    EXPECT_EQ(box.flags, UINT(MB_OK | MB_ICONERROR));
}

// The texels of level 0 of a texture, red, green, blue, bottom row first.
std::vector<uint8_t> TexelsOf(GLuint texture, int* width, int* height) {
    // The level and image queries act on the bound texture. It stays bound after the return.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
    std::vector<uint8_t> texels(size_t(*width) * size_t(*height) * 3);
    // The vector has no room for row padding. A row 1 texel wide is 3 bytes, but at the default
    // alignment of 4 the next row would start at byte 4, shifting the texels and writing past the
    // end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

// A picture whose every pixel has its own colour, so any shift of rows shows.
Rgb CodedColour(int x, int y) { return Rgb{40 * x + 10, 40 * y + 20, 200 - 30 * x - 7 * y}; }

void ExpectTexelsOfCodedPicture(GLuint texture, int width, int height) {
    int texWidth = 0, texHeight = 0;
    std::vector<uint8_t> texels = TexelsOf(texture, &texWidth, &texHeight);
    // The loop indexes by the expected size, so a smaller texture must stop here before texels is
    // read out of range. The assertion leaves only this helper, not the calling test.
    ASSERT_EQ(texWidth, width);
    ASSERT_EQ(texHeight, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes per texel with no padding: at width 4, texel (1, 2) starts at (2 * 4 +
            // 1) * 3 = 27.
            const uint8_t* t = &texels[(size_t(y) * width + x) * 3];
            // Up to 4x4 every component fits a byte, so the comparison can be exact: (3, 3) gives
            // 130, 140, 89.
            Rgb expected = CodedColour(x, y);
            EXPECT_EQ(int(t[0]), expected.r) << x << "," << y;
            EXPECT_EQ(int(t[1]), expected.g) << x << "," << y;
            EXPECT_EQ(int(t[2]), expected.b) << x << "," << y;
        }
}

TEST_F(TexturesTest, BothPicturesBecomeTextures) {
    ASSERT_TRUE(WriteBmp24("data/font.bmp", 4, 4, CodedColour));
    // The heights differ, 4 against 2, so pictures landing in the wrong slots would fail the size
    // check.
    ASSERT_TRUE(WriteBmp24("data/textura.bmp", 4, 2, CodedColour));
    EXPECT_TRUE(LoadTextures());
    EXPECT_TRUE(scriptedMessageBoxes.empty());
    ASSERT_NE(textureNames[0], 0u);
    ASSERT_NE(textureNames[1], 0u);
    EXPECT_NE(textureNames[0], textureNames[1]);
    ExpectTexelsOfCodedPicture(textureNames[0], 4, 4);
    ExpectTexelsOfCodedPicture(textureNames[1], 4, 2);

    glBindTexture(GL_TEXTURE_2D, textureNames[1]);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &filter);
    EXPECT_EQ(filter, GL_REPEAT);
}

// Rows of 1 or 2 pixels are not 4-byte aligned when packed; they must still
// arrive unshifted, and GL's default alignment must be left in force.
TEST_F(TexturesTest, NarrowPicturesArriveUnshifted) {
    // Packed rows here are 6 and 3 bytes long. Read at alignment 4, GL would step 8 and 4 bytes
    // and take later rows from the wrong place.
    ASSERT_TRUE(WriteBmp24("data/font.bmp", 2, 4, CodedColour));
    ASSERT_TRUE(WriteBmp24("data/textura.bmp", 1, 2, CodedColour));
    EXPECT_TRUE(LoadTextures());
    ExpectTexelsOfCodedPicture(textureNames[0], 2, 4);
    ExpectTexelsOfCodedPicture(textureNames[1], 1, 2);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

// Whatever unpack alignment GL had before, it has afterwards: narrow
// pictures give back the one they found, wide ones never touch it.
TEST_F(TexturesTest, PicturesLeaveTheUnpackAlignmentTheyFound) {
    struct AlignmentCase {
        int width;
        GLint alignment;
    };
    // Widths 1 and 2 give rows of 3 and 6 bytes. Width 4 gives 12 bytes, a multiple of 1, 2 and 4,
    // so it needs no padding at the alignments used with it.
    for (AlignmentCase c : {AlignmentCase{1, 8}, AlignmentCase{2, 2}, AlignmentCase{4, 2}, AlignmentCase{4, 1}}) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.alignment);
        ASSERT_TRUE(WriteBmp24("data/font.bmp", c.width, 2, CodedColour));
        ASSERT_TRUE(WriteBmp24("data/textura.bmp", c.width, 4, CodedColour));
        glPixelStorei(GL_UNPACK_ALIGNMENT, c.alignment);
        EXPECT_TRUE(LoadTextures());
        // This changes only the pack alignment, so the unpack value queried next is still the one
        // LoadTextures left.
        ExpectTexelsOfCodedPicture(textureNames[0], c.width, 2);
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
    }
}

TEST_F(TexturesTest, BothMissingGiveTwoBoxesInOrder) {
    // No picture was written. The second box shows that the first failure does not end the
    // loading.
    EXPECT_FALSE(LoadTextures());
    ASSERT_EQ(scriptedMessageBoxes.size(), 2u);
    ExpectPictureBox(scriptedMessageBoxes[0], "data/font.bmp");
    ExpectPictureBox(scriptedMessageBoxes[1], "data/textura.bmp");
    EXPECT_EQ(textureNames[0], 0u);
    EXPECT_EQ(textureNames[1], 0u);
}

// One file missing: one box for it, and the other texture is still made.
TEST_F(TexturesTest, OneMissingStillMakesTheOther) {
    struct MissingCase {
        const char* present;
        const char* missing;
        // Index into textureNames of the picture that exists: 0 for data/font.bmp, 1 for
        // data/textura.bmp.
        int madeSlot;
    };
    for (MissingCase c :
         {MissingCase{"data/textura.bmp", "data/font.bmp", 1}, MissingCase{"data/font.bmp", "data/textura.bmp", 0}}) {
        SCOPED_TRACE(c.missing);
        // Files, boxes and names outlast a pass of the loop. Without this clearing, the second
        // case would find the picture written by the first and count its box again.
        std::remove("data/font.bmp");
        std::remove("data/textura.bmp");
        scriptedMessageBoxes.clear();
        textureNames[0] = textureNames[1] = 0;
        ASSERT_TRUE(WriteBmp24(c.present, 4, 4, CodedColour));

        EXPECT_FALSE(LoadTextures());
        ASSERT_EQ(scriptedMessageBoxes.size(), 1u);
        ExpectPictureBox(scriptedMessageBoxes[0], c.missing);
        // With slots 0 and 1, one minus the made slot is the other one, which must still hold the
        // zero set above.
        EXPECT_EQ(textureNames[1 - c.madeSlot], 0u);
        ASSERT_NE(textureNames[c.madeSlot], 0u);
        // GL reports true only once a generated name has been bound, so this proves a texture
        // object exists and not merely a reserved name.
        EXPECT_TRUE(glIsTexture(textureNames[c.madeSlot]));
        ExpectTexelsOfCodedPicture(textureNames[c.madeSlot], 4, 4);
    }
}

// A failed slot keeps the name it had; a made one gets a new name.
TEST_F(TexturesTest, AFailedSlotKeepsItsPreviousName) {
    ASSERT_TRUE(WriteBmp24("data/textura.bmp", 4, 4, CodedColour));
    // Recognisable nonzero values show whether a slot was left alone; zero could not tell an
    // untouched slot from a cleared one.
    textureNames[0] = 4711;
    textureNames[1] = 4712;
    EXPECT_FALSE(LoadTextures());
    EXPECT_EQ(textureNames[0], 4711u);
    EXPECT_NE(textureNames[1], 4712u);
    EXPECT_TRUE(glIsTexture(textureNames[1]));
}

// A file that exists but cannot be decoded: the loader's box, then ours.
TEST_F(TexturesTest, AnEmptyFileGivesTheLoadersBoxThenOurs) {
    // Opening for writing creates the file with no bytes in it, so it is present but has no header
    // to decode.
    FILE* empty = fopen("data/font.bmp", "wb");
    ASSERT_NE(empty, nullptr);
    fclose(empty);
    ASSERT_TRUE(WriteBmp24("data/textura.bmp", 4, 4, CodedColour));

    EXPECT_FALSE(LoadTextures());
    ASSERT_EQ(scriptedMessageBoxes.size(), 2u);
    EXPECT_EQ(scriptedMessageBoxes[0].caption, "Error");
    EXPECT_EQ(scriptedMessageBoxes[0].text, "Failed to open DIB file data/font.bmp.\n");
    ExpectPictureBox(scriptedMessageBoxes[1], "data/font.bmp");
    EXPECT_EQ(textureNames[0], 0u);
    // The undecodable first picture does not keep the second from being made.
    EXPECT_NE(textureNames[1], 0u);
}

// A null name and an absent file both give nullptr without a message box, which leaves the
// reporting to the caller.
TEST_F(TexturesTest, LoadBmpImageIfPresentReportsNothingItself) {
    EXPECT_EQ(LoadBmpImageIfPresent(nullptr), nullptr);
    EXPECT_EQ(LoadBmpImageIfPresent("data/none.bmp"), nullptr);
    EXPECT_TRUE(scriptedMessageBoxes.empty());

    ASSERT_TRUE(WriteBmp24("data/picture.bmp", 2, 3, CodedColour));
    RgbImage* image = LoadBmpImageIfPresent("data/picture.bmp");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 3);
    ASSERT_NE(image->pixels, nullptr);
    // Pixel data starts at the bottom left with red first, here 10, 20, 200. A 24-bit BMP stores
    // blue first, so this also shows that the loader swapped the channels.
    Rgb first = CodedColour(0, 0);
    EXPECT_EQ(int(image->pixels[0]), first.r);
    EXPECT_EQ(int(image->pixels[1]), first.g);
    EXPECT_EQ(int(image->pixels[2]), first.b);
    // The caller owns two separate allocations. The pixels go first, because their pointer is
    // stored inside the image.
    free(image->pixels);
    free(image);
    EXPECT_TRUE(scriptedMessageBoxes.empty());
}

}  // namespace
