// tests/reliability/boxes_without_a_theme_test.cpp -- message boxes with no icon theme or MIME database: shown without icons
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

#include <fstream>
#include <iterator>

namespace {

// Where the icon theme and the MIME database would be looked for: nowhere.
const char* const noSharedData = "XDG_DATA_DIRS=/nonexistent";

class BoxesWithoutATheme : public ProgramRun {
protected:
    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(folder);
    }
    std::string folder;
};

// The start question (Yes and No) and the boxes of missing pictures (OK and a
// close button) are shown and answered as ever; nothing ends the program
// early and nothing goes to standard error.
TEST_F(BoxesWithoutATheme, EveryBoxIsShownAndAnswered) {
    folder = MakeScratchFolder("reliability", true);
    ASSERT_FALSE(folder.empty());
    programEnvironment = {noSharedData};
    ASSERT_NO_FATAL_FAILURE(Launch(800, 600, folder));
    AnswerBox(startQuestionCaption, XK_n);
    AnswerBox("data/font.bmp", XK_Return);
    AnswerBox("data/textura.bmp", XK_Return);
    AnswerBox(errorCaption, XK_Return);
    EXPECT_EQ(AwaitExit(), 0);
    std::ifstream log(logPath);
    std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(output, "");
}

}  // namespace
