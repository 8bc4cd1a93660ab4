// tests/e2e/missing_data_test.cpp -- started where its pictures are missing, the program reports each and ends
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

const int screenWidth = 800;
const int screenHeight = 600;

class MissingDataTest : public ProgramRun {
protected:
    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(emptyDirectory);
    }
    std::string emptyDirectory;
};

// The same under each desktop the suite is instantiated with.
class MissingDataOnDesktop : public MissingDataTest, public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override { windowManager = GetParam(); }
};

TEST_P(MissingDataOnDesktop, ReportsBothPicturesThenTheFailedStartAndEndsWithZero) {
    emptyDirectory = MakeScratchFolder("e2e");
    ASSERT_FALSE(emptyDirectory.empty());
    ASSERT_NO_FATAL_FAILURE(Launch(screenWidth, screenHeight, emptyDirectory));
    AnswerBox(startQuestionCaption, XK_n);

    // Each picture is reported under its own file name, the font first; both are
    // tried before the start gives up.
    for (const char* picture : {"data/font.bmp", "data/textura.bmp"}) {
        SCOPED_TRACE(picture);
        AwaitWindow(picture);
        ASSERT_FALSE(HasFailure());
        EXPECT_FALSE(FindWindow(display, errorCaption, nullptr)) << "the final report came before a picture's";
        AnswerBox(picture, XK_Return);
    }

    // The window is torn down before the failure is reported.
    AwaitWindow(errorCaption);
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(FindWindow(display, windowTitle, nullptr)) << "the render window outlived the failed start";
    AnswerBox(errorCaption, XK_Return);
    EXPECT_EQ(AwaitExit(), 0);
}

// With no screen to show a box on, each report goes to standard error as
// "caption: text" and the box answers No to a question and OK otherwise; the
// texts are the program's own, converted from Windows-1250 to UTF-8. There is
// no desktop, so no window manager either: the case runs once.
TEST_F(MissingDataTest, WithoutAScreenTheReportsGoToStandardErrorInOrder) {
    emptyDirectory = MakeScratchFolder("e2e");
    ASSERT_FALSE(emptyDirectory.empty());
    ASSERT_NO_FATAL_FAILURE(LaunchWithoutScreen(emptyDirectory, {"SDL_VIDEODRIVER=offscreen"}));
    EXPECT_EQ(AwaitExit(), 0);

    std::ifstream log(logPath);
    std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const char* const reports[] = {
        "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n",
        "data/font.bmp: Chyba na\xC4\x8D\xC3\xADtania obr\xC3\xA1zka.\n",
        "data/textura.bmp: Chyba na\xC4\x8D\xC3\xADtania obr\xC3\xA1zka.\n",
        "ERROR: Chyba pri inicializ\xC3\xA1"
        "cii.\n",
    };
    size_t from = 0;
    for (const char* report : reports) {
        size_t at = output.find(report, from);
        EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << report;
        if (at != std::string::npos) from = at + std::strlen(report);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, MissingDataOnDesktop, ::testing::ValuesIn(everyDesktopWithWayland), DesktopName);

}  // namespace
