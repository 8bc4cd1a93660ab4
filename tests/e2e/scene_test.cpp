// tests/e2e/scene_test.cpp -- what the running program shows, and how held keys and buttons change it
#include "tests/support/program_run.h"

#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

// The render window's client area, which the screenshots below cover.
const int screenWidth = 800;
const int screenHeight = 600;
// With no window manager the screen is the window's size; a manager's frame
// needs room around the window on a larger one.
const int framedScreenWidth = 1024;
const int framedScreenHeight = 768;

// The fog grey 0.5 comes out as 127 or 128 per channel.
const Rgb fogGrey = {128, 128, 128};
const int fogTolerance = 3;
const Rgb black = {0, 0, 0};
// Light text: the scene under fog never gets this bright from the start view
// (the nearest cube is 10 units away, where the fog already covers most of it).
const int textFloor = 200;
// A pixel counts as showing a cube when it is this far from the fog grey.
const int sceneTolerance = 8;

// The text grid of the overlay: cells 11 pixels wide, rows 16 pixels high, row 0 at the top.
const int cellWidth = 11;
const int rowHeight = 16;
const int glyphSize = 16;
// The frame-rate text is at most 11 characters in row 0, column 0.
const int frameRateCells = 11;

// Above the nearest cubes (the tops of their near faces are at y = 83 from the start view) and
// below the frame rate, the start view shows nothing but fog.
const int skyTop = 20;
const int skyBottom = 75;
// Where the cubes are seen from the start view.
const int fieldTop = 80;

// Where each help line is drawn and how many cells it takes; the overlay's
// unit test reads the texts themselves back glyph by glyph.
struct HelpLine {
    int column;
    int row;
    int cells;
};

const HelpLine helpLines[] = {
    {18, 3, 17},  {13, 4, 23},  {15, 6, 13},  {20, 7, 16},  {20, 8, 17},  {20, 9, 11},  {20, 10, 16}, {20, 11, 8},
    {20, 12, 31}, {20, 13, 33}, {20, 14, 19}, {15, 16, 17}, {20, 17, 15}, {20, 18, 29}, {20, 19, 10},
};
const int emptyHelpRows[] = {5, 15};
const int creditRow = 4;
// A glyph of this font lights some 25 pixels; spaces light none.
const int minimumLightPerCharacter = 8;

int RowTop(int row) { return row * rowHeight; }

// Pixels showing something other than fog, below the overlay's first row.
int SceneCoverage(const Image& image) {
    return CountUnlike(image, 0, rowHeight, image.width, image.height, fogGrey, sceneTolerance);
}

bool SkyIs(const Image& image, Rgb colour) {
    return CountUnlike(image, 0, skyTop, image.width, skyBottom, colour, fogTolerance) == 0;
}

// The share of 40 x 40 blocks below the overlay row in which a and b agree on
// whether any cube is seen there; spinning cubes keep their places, a moved camera does not.
double LayoutAgreement(const Image& a, const Image& b) {
    const int block = 40;
    int blocks = 0, agreeing = 0;
    for (int y = fieldTop; y + block <= a.height; y += block)
        for (int x = 0; x + block <= a.width; x += block) {
            bool inA = CountUnlike(a, x, y, x + block, y + block, fogGrey, sceneTolerance) > block;
            bool inB = CountUnlike(b, x, y, x + block, y + block, fogGrey, sceneTolerance) > block;
            ++blocks;
            if (inA == inB) ++agreeing;
        }
    return blocks == 0 ? 0 : double(agreeing) / blocks;
}

// One run of the scene under a desktop; the screenshots show the client area.
class SceneRun : public ProgramRun {
protected:
    // The window manager the run is to have.
    virtual WindowManager Desktop() const = 0;

    // Starts framed on a screen of the window's size (larger when a window
    // manager frames it) and waits for the first frames.
    void SetUp() override {
        windowManager = Desktop();
        if (windowManager == WindowManager::none)
            ASSERT_NO_FATAL_FAILURE(Launch(screenWidth, screenHeight));
        else
            ASSERT_NO_FATAL_FAILURE(Launch(framedScreenWidth, framedScreenHeight));
        window = StartWindowed();
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(window.width, screenWidth);
        ASSERT_EQ(window.height, screenHeight);
        shotArea = window;
        FocusRenderWindow(window);
        ASSERT_TRUE(ShotUntil([](const Image& shot) { return SkyIs(shot, fogGrey); }, reactionSeconds, &start))
            << "the fog grey never filled the space above the cubes";
        KeepForFailure(start, "start");
    }

    // Escape still ends the program with 0 after whatever the test did.
    void QuitAndExpectZero() {
        FocusRenderWindow(window);
        EXPECT_EQ(EndWithEscape(), 0);
    }

    ScreenWindow window;
    Image start;
};

class SceneTest : public SceneRun, public ::testing::WithParamInterface<WindowManager> {
protected:
    WindowManager Desktop() const override { return GetParam(); }
};

TEST_P(SceneTest, StartViewShowsCubesInGreyFogAndTheFrameRateTopLeft) {
    // Cubes: plenty of the field differs from the fog, and the top band is pure fog.
    EXPECT_GT(SceneCoverage(start), screenWidth * screenHeight / 20);
    EXPECT_TRUE(SkyIs(start, fogGrey));
    EXPECT_TRUE(Near(start.At(screenWidth - 1, skyTop), fogGrey, fogTolerance)) << ToString(start.At(799, skyTop));

    // The frame rate: light glyphs in the first cells of row 0 and nowhere else in that row.
    int textRight = frameRateCells * cellWidth + glyphSize;
    EXPECT_GT(CountBright(start, 0, 0, textRight, glyphSize, textFloor), 20);
    EXPECT_EQ(CountBright(start, textRight, 0, screenWidth, glyphSize, textFloor), 0);
    EXPECT_EQ(CountBright(start, 0, glyphSize, screenWidth, fieldTop, textFloor), 0)
        << "light pixels below the frame-rate row";
    // The text's ground is see-through: between the glyphs the fog shows.
    EXPECT_GT(CountUnlike(start, 0, 0, textRight, glyphSize, fogGrey, fogTolerance), 0);
    EXPECT_LT(CountUnlike(start, 0, 0, textRight, glyphSize, fogGrey, fogTolerance), textRight * glyphSize / 2);

    QuitAndExpectZero();
}

// Flying forward, by the Up arrow or by the left button, brings the cubes nearer:
// they grow and leave the fog. R puts the camera back where it started.
struct FlyInput {
    const char* name;
    bool byButton;
    KeySym key;  // when not by button
};

void PrintTo(const FlyInput& input, std::ostream* out) { *out << input.name; }

class FlyTest : public SceneRun, public ::testing::WithParamInterface<std::tuple<WindowManager, FlyInput>> {
protected:
    WindowManager Desktop() const override { return std::get<0>(GetParam()); }
};

TEST_P(FlyTest, HeldFliesForwardAndRResetsTheView) {
    const FlyInput& input = std::get<1>(GetParam());
    const int startCoverage = SceneCoverage(start);
    ASSERT_GT(startCoverage, 0);

    auto press = [&] { input.byButton ? PressButton(display, Button1) : PressKey(display, input.key); };
    auto release = [&] { input.byButton ? ReleaseButton(display, Button1) : ReleaseKey(display, input.key); };
    Image flying;
    bool nearer = HoldUntil(
        press, release, [&](const Image& shot) { return SceneCoverage(shot) > startCoverage * 3 / 2; }, &flying);
    release();
    ASSERT_TRUE(nearer) << "the cubes never came nearer; coverage stayed at " << SceneCoverage(flying) << " from "
                        << startCoverage;

    // Let go, the camera stays where it got to.
    Image moved = Shot();
    EXPECT_LT(LayoutAgreement(moved, start), 0.9) << "the view after flying looks like the start view";
    KeepForFailure(moved, "moved");

    auto atStart = [&](const Image& shot) {
        return LayoutAgreement(shot, start) >= 0.9 && std::abs(SceneCoverage(shot) - startCoverage) < startCoverage / 4;
    };
    Image reset;
    bool back = HoldKeyUntil(XK_r, atStart, &reset);
    ReleaseKey(display, XK_r);
    EXPECT_TRUE(back) << "R did not bring the start view back: layout agreement " << LayoutAgreement(reset, start)
                      << ", coverage " << SceneCoverage(reset) << " against " << startCoverage;
    EXPECT_TRUE(SkyIs(reset, fogGrey));

    QuitAndExpectZero();
}

INSTANTIATE_TEST_SUITE_P(Inputs, FlyTest,
                         ::testing::Combine(::testing::ValuesIn(everyDesktop),
                                            ::testing::Values(FlyInput{"UpArrow", false, XK_Up},
                                                              FlyInput{"LeftButton", true, 0})),
                         [](const ::testing::TestParamInfo<std::tuple<WindowManager, FlyInput>>& info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    WindowManagerName(std::get<0>(info.param));
                         });

TEST_P(SceneTest, HeldFTurnsTheBackgroundBlackUntilReleased) {
    Image fogless;
    bool blackened = HoldKeyUntil(
        XK_f, [](const Image& shot) { return SkyIs(shot, black); }, &fogless);
    EXPECT_TRUE(blackened) << "the background did not turn black; top right is "
                           << ToString(fogless.At(screenWidth - 1, skyTop));
    // The frame rate is still drawn over the black.
    EXPECT_GT(CountBright(fogless, 0, 0, frameRateCells * cellWidth + glyphSize, glyphSize, textFloor), 20);
    ReleaseKey(display, XK_f);

    Image after;
    EXPECT_TRUE(ShotUntil([](const Image& shot) { return SkyIs(shot, fogGrey); }, reactionSeconds, &after))
        << "the fog grey did not come back after F was released";

    QuitAndExpectZero();
}

TEST_P(SceneTest, HeldHShowsTheHelpLinesInTheirRowsAndReleasedTheyGo) {
    const HelpLine& first = helpLines[0];
    const int firstRight = (first.column + first.cells) * cellWidth;
    auto firstLineShown = [&](const Image& shot) {
        return CountBright(shot, first.column * cellWidth, RowTop(first.row), firstRight, RowTop(first.row) + glyphSize,
                           textFloor) > 20;
    };
    Image before = Shot();
    ASSERT_FALSE(firstLineShown(before)) << "help shown before H was pressed";

    Image help;
    bool shown = HoldKeyUntil(XK_h, firstLineShown, &help);
    ReleaseKey(display, XK_h);
    ASSERT_TRUE(shown) << "no help line appeared in row " << first.row;
    KeepForFailure(help, "help");

    for (const HelpLine& line : helpLines) {
        SCOPED_TRACE("help row " + std::to_string(line.row));
        int top = RowTop(line.row);
        int left = line.column * cellWidth;
        int length = line.cells;
        // The last glyph square starts at the last cell and is wider than the cell.
        int right = left + (length - 1) * cellWidth + glyphSize;
        int gained = CountBright(help, left, top, right, top + glyphSize, textFloor) -
                     CountBright(before, left, top, right, top + glyphSize, textFloor);
        EXPECT_GE(gained, minimumLightPerCharacter * length) << "row " << line.row << " shows too little text";
        EXPECT_EQ(CountBright(help, 0, top, left, top + glyphSize, textFloor), 0)
            << "light pixels left of column " << line.column << " in row " << line.row;
        EXPECT_EQ(CountBright(help, right, top, screenWidth, top + glyphSize, textFloor), 0)
            << "light pixels right of the text in row " << line.row;
    }
    for (int row : emptyHelpRows)
        EXPECT_EQ(CountBright(help, 0, RowTop(row), screenWidth, RowTop(row) + rowHeight, textFloor), 0)
            << "row " << row << " should stay empty";

    // The credit line alone is tinted towards blue: its light pixels are bluer than
    // they are red, while the white lines are as red as they are blue.
    auto blueOverRed = [&](int row) {
        long sum = 0, count = 0;
        for (int y = RowTop(row); y < RowTop(row) + glyphSize; ++y)
            for (int x = 0; x < screenWidth; ++x) {
                Rgb c = help.At(x, y);
                if (c.b >= textFloor && c.g >= textFloor - 20 && c.r >= textFloor - 20) {
                    sum += c.b - c.r;
                    ++count;
                }
            }
        return count == 0 ? 0.0 : double(sum) / count;
    };
    EXPECT_GT(blueOverRed(creditRow), 5.0);
    EXPECT_LT(std::abs(blueOverRed(first.row)), 3.0);

    Image released;
    EXPECT_TRUE(ShotUntil([&](const Image& shot) { return !firstLineShown(shot); }, reactionSeconds, &released))
        << "the help stayed after H was released";
    for (const HelpLine& line : helpLines)
        EXPECT_EQ(CountBright(released, 0, RowTop(line.row), screenWidth, RowTop(line.row) + glyphSize, textFloor),
                  CountBright(before, 0, RowTop(line.row), screenWidth, RowTop(line.row) + glyphSize, textFloor))
            << "row " << line.row << " after release";
    EXPECT_GT(CountBright(released, 0, 0, frameRateCells * cellWidth + glyphSize, glyphSize, textFloor), 20)
        << "the frame rate went with the help";

    QuitAndExpectZero();
}

INSTANTIATE_TEST_SUITE_P(Desktops, SceneTest, ::testing::ValuesIn(everyDesktop), DesktopName);

}  // namespace
