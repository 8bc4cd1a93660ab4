// tests/reliability/recreation_test.cpp -- a hundred F1 switches in a row: nothing accumulates, the cursor count comes back, the pictures are read anew each time
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/process_usage.h"
#include "tests/reliability/scripted_program.h"

#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/keys.h"
#include "shared/scene.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// A sanitized build compares no resident memory (residentMemoryIsMeaningful)
// and every other figure exactly, so fewer switches show a growth there.
const int switches = residentMemoryIsMeaningful ? 100 : 30;
// Memory and descriptors are compared from here on: the first creations
// load Mesa's drivers and fill its caches once for the process.
const int settlingSwitches = 10;
// Frames drawn in each window before the next F1.
const int framesPerWindow = 2;

// Less than a tenth of one rendering context with its 800 x 600 surface
// (which is about 4 MB) over ninety switches.
const long residentGrowthAllowanceKilobytes = 4096;

// The cursor is hidden once by every creation and shown once by every
// tear-down: with a window up it stands one below its start.
const int hiddenCursorCount = -1;

// Pictures small enough to be cheap, in colours that tell each creation's files apart.
const int pictureSide = 16;
Rgb FontColour(int creation) { return Rgb{200, (37 * creation) % 256, 40}; }
Rgb SurfaceColour(int creation) { return Rgb{(37 * creation) % 256, 90, 210}; }

// The colour of the lower-left texel of a texture of the current context.
Rgb FirstTexel(GLuint texture) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    uint8_t texels[pictureSide * pictureSide * 3] = {};
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return Rgb{texels[0], texels[1], texels[2]};
}

class Recreation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(EnterScratchFolder("reliability", true).empty());
        ASSERT_TRUE(WritePictures(0));
    }
    void TearDown() override { EXPECT_TRUE(LeaveScratchFolder()) << "cannot go back"; }

    // The pictures that the creation numbered creation is to read.
    static bool WritePictures(int creation) {
        return WriteFileBytes("data/font.bmp", SolidPicture24(pictureSide, FontColour(creation))) &&
               WriteFileBytes("data/textura.bmp", SolidPicture24(pictureSide, SurfaceColour(creation)));
    }
};

struct Usage {
    long residentKilobytes = -1;
    int descriptors = -1;
};

TEST_F(Recreation, AHundredSwitchesLeaveOneWindowOneContextAndNoGrowth) {
    scriptedAnswers = {IDNO};
    int creations = 0;
    int framesInWindow = 0;
    bool ended = false;
    Usage settled;
    Usage last;

    long swapsSeen = 0;
    scriptedOnIdle = [&](long) {
        if (ended) return;
        AdvanceClockOneFrame(60);

        // The journal tells when a creation has happened; it is read and emptied
        // at every poll, so it never grows.
        int created = int(ScriptedJournalOf({"wglCreateContext"}).size());
        scriptedJournal.clear();
        if (created == 0) {
            // Polls right after a message was handled come before any new frame.
            if (scriptedSwapCount == swapsSeen) return;
            swapsSeen = scriptedSwapCount;
            if (++framesInWindow == framesPerWindow) {
                framesInWindow = 0;
                ScriptedPostMessage(WM_KEYDOWN, VK_F1, 0);
            }
            return;
        }

        // The first poll after a creation: its window is up and its context current.
        int creation = creations;
        creations += created;
        SCOPED_TRACE("creation " + std::to_string(creation));
        EXPECT_EQ(created, 1);
        EXPECT_EQ(scriptedLiveContexts, 1);
        EXPECT_EQ(scriptedLiveWindows, 1);
        EXPECT_EQ(scriptedRegisteredClasses, 1);
        EXPECT_EQ(scriptedCursorCount, hiddenCursorCount);
        EXPECT_FALSE(keys[VK_F1]);
        EXPECT_EQ(fullscreen, creation % 2 == 1);

        // Both pictures were read from the files as they were just before this creation.
        Rgb font = FirstTexel(textureNames[0]);
        Rgb surface = FirstTexel(textureNames[1]);
        EXPECT_TRUE(Near(font, FontColour(creation), 0)) << ToString(font);
        EXPECT_TRUE(Near(surface, SurfaceColour(creation), 0)) << ToString(surface);

        // Each context holds the same objects: the cube, the glyphs, the two textures.
        GLNamesInUse names = CountGLNames();
        EXPECT_EQ(names.lists, 257);
        EXPECT_EQ(names.textures, 2);

        Usage now = {ResidentKilobytes(), OpenDescriptorCount()};
        if (creation == settlingSwitches) settled = now;
        if (creation == switches) {
            last = now;
            ScriptedPostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
            ended = true;
            return;
        }
        EXPECT_TRUE(WritePictures(creation + 1));
    };
    EXPECT_EQ(RunProgram(), 0);

    std::cout << "after " << settlingSwitches << " switches: " << settled.residentKilobytes << " kB resident, "
              << settled.descriptors << " descriptors\n"
              << "after " << switches << " switches: " << last.residentKilobytes << " kB resident, " << last.descriptors
              << " descriptors\n";

    EXPECT_EQ(creations, switches + 1);
    // No box but the start question.
    EXPECT_EQ(scriptedMessageBoxes.size(), 1u)
        << scriptedMessageBoxes.back().caption << " | " << scriptedMessageBoxes.back().text;
    ASSERT_GT(settled.residentKilobytes, 0);
    ASSERT_GT(last.residentKilobytes, 0);
    if (residentMemoryIsMeaningful) {
        EXPECT_LE(last.residentKilobytes - settled.residentKilobytes, residentGrowthAllowanceKilobytes);
    }
    EXPECT_EQ(last.descriptors, settled.descriptors);

    // The last tear-down gave everything back, the cursor's count included.
    EXPECT_EQ(scriptedLiveContexts, 0);
    EXPECT_EQ(scriptedLiveWindows, 0);
    EXPECT_EQ(scriptedRegisteredClasses, 0);
    EXPECT_EQ(scriptedCursorCount, 0);
}

}  // namespace
