// tests/reliability/malformed_pictures_test.cpp -- the real program started on broken picture files: its reports, exit code 0, nothing else
#include "tests/support/program_run.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int screenWidth = 800;
const int screenHeight = 600;

const char* const loaderCaption = "Error";
const char* const pictureFailedText = "Chyba na\xC4\x8D\xC3\xADtania obr\xC3\xA1zka.";
const char* const startFailedText =
    "Chyba pri inicializ\xC3\xA1"
    "cii.";

// The side of the replacement 8-bit picture, and an index past its two colours.
const int palettedSide = 256;
const uint8_t indexPastTheTable = 200;

// A colour is neutral grey when its channels differ by no more than this.
const int neutralSpread = 4;
// Fog grey, and how dark a fogged cube with a black surface is at most.
const int fogGrey = 128;
const int blackCubeCeiling = 110;

// What the program does with a picture depends only on whether it refuses to
// open the file itself (only the picture's own box), the loader cannot open it
// (its report names the path) or cannot decode it (a report of its own), or the
// loader accepts it; tests/bmp takes each kind of damage and each kind of file
// that is not a regular one, one by one.
enum class Damage { headerSize, empty, indexPastTable, fifo, cutWhileRead };

struct DamageKind {
    Damage damage;
    const char* name;
    // The loader's report, as the screenless program writes it; null when the
    // loader accepts the file, and also null for what does not open at all
    // (not a regular file): only the picture's own box follows then, as on
    // Windows, whose fopen refuses a directory.
    const char* report;
    bool opens = true;
};

const DamageKind damageKinds[] = {
    {Damage::headerSize, "HeaderOf64Bytes", "Unknown DIB file format."},
    {Damage::empty, "EmptyFile", ""},
    {Damage::indexPastTable, "PaletteIndexPastTheTable", nullptr},
    // A FIFO nobody writes to: an open that waited for a writer would hang the start.
    {Damage::fifo, "FifoOfThatName", nullptr, false},
    // Whole when the loader opens and maps it, cut to half its length before a
    // byte is read (shrink_on_map.cpp): it reads as a file short from the start.
    {Damage::cutWhileRead, "CutShortWhileRead", "Image file conversion error."},
};

struct MalformedCase {
    std::string name;
    std::string picture;  // "data/font.bmp" or "data/textura.bmp"
    DamageKind kind;
    bool Accepted() const { return kind.report == nullptr && kind.opens; }
    // What the loader says; an unreadable file is named in its report.
    std::string LoaderText() const {
        return *kind.report != '\0' ? kind.report : "Failed to open DIB file " + picture + ".\n";
    }
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

std::vector<MalformedCase> Cases(bool acceptedToo) {
    std::vector<MalformedCase> cases;
    for (const char* picture : {"data/font.bmp", "data/textura.bmp"})
        for (const DamageKind& kind : damageKinds) {
            if (kind.report == nullptr && kind.opens && !acceptedToo) continue;
            std::string which = std::string(picture) == "data/font.bmp" ? "Font" : "Surface";
            cases.push_back(MalformedCase{which + kind.name, picture, kind});
        }
    return cases;
}

// Puts the damaged picture and an intact copy of the other one into folder.
bool MakePictures(const std::string& folder, const MalformedCase& c) {
    for (const char* picture : {"data/font.bmp", "data/textura.bmp"}) {
        FileBytes intact = ReadFileBytes(std::string(VELKARIN_SOURCE_DIR) + "/" + picture);
        if (intact.size() < 54) return false;
        std::string path = folder + "/" + picture;
        if (c.picture != picture) {
            if (!WriteFileBytes(path, intact)) return false;
            continue;
        }
        FileBytes damaged = intact;
        switch (c.kind.damage) {
        case Damage::headerSize: PutField32(damaged, headerSizeAt, 64); break;
        case Damage::empty: damaged.clear(); break;
        case Damage::indexPastTable:
            damaged = PalettedPicture8(palettedSide, {{255, 0, 0}, {0, 255, 0}}, indexPastTheTable);
            break;
        case Damage::fifo:
            if (mkfifo(path.c_str(), 0600) != 0) return false;
            continue;
        case Damage::cutWhileRead: break;
        }
        if (!WriteFileBytes(path, damaged)) return false;
    }
    return true;
}

std::string ReadLog(const std::string& path) {
    std::ifstream log(path);
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

class MalformedPicture : public ProgramRun, public ::testing::WithParamInterface<MalformedCase> {
protected:
    void SetUp() override {
        folder = MakeScratchFolder("reliability", true);
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(MakePictures(folder, GetParam()));
        if (GetParam().kind.damage == Damage::cutWhileRead) {
            // Preloaded ahead of whatever the test run preloads already (the sanitized run's library).
            const char* preloaded = std::getenv("LD_PRELOAD");
            std::string preload = SHRINK_ON_MAP_LIBRARY;
            if (preloaded != nullptr && *preloaded != '\0') preload += std::string(":") + preloaded;
            cutLength = ReadFileBytes(std::string(VELKARIN_SOURCE_DIR) + "/" + GetParam().picture).size() / 2;
            damageEnvironment = {"LD_PRELOAD=" + preload, "VELKARIN_SHRINK_PATH=" + folder + "/" + GetParam().picture,
                                 "VELKARIN_SHRINK_BYTES=" + std::to_string(cutLength)};
            programEnvironment = damageEnvironment;
        }
    }
    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(folder);
    }

    // Fails the test when a named window other than the allowed ones is on the screen.
    void ExpectOnlyWindows(std::initializer_list<std::string> allowed) {
        for (const ScreenWindow& window : ListWindows(display)) {
            bool known = false;
            for (const std::string& name : allowed) known = known || window.name == name;
            EXPECT_TRUE(known) << "unexpected window \"" << window.name << "\"";
        }
    }

    // No sanitizer, no stray message: the program writes nothing of its own.
    void ExpectCleanLog() {
        std::string log = ReadLog(logPath);
        EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
        EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    }

    // A picture to be cut while it is read has been cut: the loader mapped it whole.
    void ExpectCutWhereCutToBe() {
        if (GetParam().kind.damage != Damage::cutWhileRead) return;
        struct stat cutPicture;
        ASSERT_EQ(stat((folder + "/" + GetParam().picture).c_str(), &cutPicture), 0);
        EXPECT_EQ(size_t(cutPicture.st_size), cutLength) << "the picture was never mapped whole";
    }

    std::string folder;
    // What the program's environment takes for the damage, and the length a cut picture is cut to.
    std::vector<std::string> damageEnvironment;
    size_t cutLength = 0;
};

class RejectedPicture : public MalformedPicture {};

// The damaged picture's reports, in order, each answered as a person would;
// then the start fails and the program ends with 0.
TEST_P(MalformedPicture, EachReportIsAnsweredAndTheProgramEndsWithZero) {
    const MalformedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Launch(screenWidth, screenHeight, folder));
    AnswerBox(startQuestionCaption, XK_n);

    if (c.Accepted()) {
        // An index past the colour table gives black: the program starts and
        // draws, without a report.
        ScreenWindow window = AwaitWindow(windowTitle);
        ASSERT_FALSE(HasFailure());
        int x0 = window.x, y0 = window.y, x1 = window.x + window.width, y1 = window.y + window.height;
        auto blackPicture = [&](const Image& shot) {
            // The scene is drawn: the fog grey shows between the cubes.
            if (CountUnlike(shot, x0, y0, x1, y1, Rgb{fogGrey, fogGrey, fogGrey}, neutralSpread) >
                (x1 - x0) * (y1 - y0) * 9 / 10)
                return false;
            if (c.picture == "data/font.bmp") {
                // Black glyphs: the frame rate in the corner cannot be seen.
                return CountBright(shot, x0, y0, x0 + 200, y0 + 40, 200) == 0;
            }
            // Black cubes in grey fog: dark, and without a trace of colour.
            int dark = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    Rgb p = shot.At(x, y);
                    if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > neutralSpread && y > y0 + 40)
                        return false;
                    if (p.r < blackCubeCeiling) ++dark;
                }
            return dark > 1000;
        };
        Image shot;
        EXPECT_TRUE(ShotUntil(blackPicture, reactionSeconds, &shot)) << "the picture did not come out black";
        ExpectOnlyWindows({windowTitle});
        EXPECT_EQ(EndWithEscape(), 0);
        ExpectCleanLog();
        return;
    }

    // The loader's box first, while the render window is still up; none for
    // what does not open at all.
    if (c.kind.opens) {
        AwaitWindow(loaderCaption);
        ExpectOnlyWindows({loaderCaption, windowTitle});
        AnswerBox(loaderCaption, XK_Return);
    }
    // Then the picture's own box, captioned with its file name.
    AwaitWindow(c.picture);
    ExpectOnlyWindows({c.picture, windowTitle});
    AnswerBox(c.picture, XK_Return);
    // The other picture is fine. The window is torn down before the last report.
    AwaitWindow(errorCaption);
    ASSERT_FALSE(HasFailure());
    ExpectOnlyWindows({errorCaption});
    AnswerBox(errorCaption, XK_Return);
    EXPECT_EQ(AwaitExit(), 0);
    ExpectCleanLog();
    ExpectCutWhereCutToBe();
}

// With no screen each report goes to standard error: the exact texts, in
// order, and no other report.
TEST_P(RejectedPicture, WithoutAScreenExactlyTheseReportsAppearInOrder) {
    const MalformedCase& c = GetParam();
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen"};
    environment.insert(environment.end(), damageEnvironment.begin(), damageEnvironment.end());
    ASSERT_NO_FATAL_FAILURE(LaunchWithoutScreen(folder, environment));
    EXPECT_EQ(AwaitExit(), 0);
    ExpectCutWhereCutToBe();

    std::string loaderReport = c.kind.opens ? std::string(loaderCaption) + ": " + c.LoaderText() + "\n" : "";
    std::string expected = std::string(startQuestionCaption) + ": Would You Like To Run In Fullscreen Mode?\n" +
                           loaderReport + c.picture + ": " + pictureFailedText + "\n" + errorCaption + ": " +
                           startFailedText + "\n";
    // Everything the program wrote that is a report, in its order.
    std::string log = ReadLog(logPath);
    std::string reports;
    std::istringstream lines(log);
    std::string line;
    bool inReport = false;
    while (std::getline(lines, line)) {
        bool starts = false;
        for (const std::string& caption :
             {std::string(startQuestionCaption), std::string(loaderCaption), c.picture, std::string(errorCaption)})
            starts = starts || line.rfind(caption + ": ", 0) == 0;
        // The open-failure text ends in a line break of its own: its empty line belongs to it.
        if (starts || (inReport && line.empty())) {
            reports += line + "\n";
            inReport = starts;
        } else {
            inReport = false;
        }
    }
    EXPECT_EQ(reports, expected) << "whole output:\n" << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

// Bytes a process has read from files and devices so far (rchar of /proc/PID/io); -1 when unknown.
long BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = -1;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

// The font picture at the start of a 1 GB file (sparse; the rest reads as
// zeros). The program starts and draws the frame rate with it, and reads from
// the file no more than its headers call for.
class LargePictureFile : public ProgramRun {
protected:
    void SetUp() override {
        folder = MakeScratchFolderWithPictures("reliability");
        ASSERT_FALSE(folder.empty());
        ASSERT_EQ(truncate((folder + "/data/font.bmp").c_str(), off_t(1) << 30), 0);
    }
    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(folder);
    }
    std::string folder;
};

// Everything the program reads besides the pictures (libraries, drivers,
// their caches) stays well below this; the whole file would be 1 GB.
const long readAllowanceBytes = 64L << 20;

TEST_F(LargePictureFile, TheProgramStartsWithItAndReadsOnlyThePictureItself) {
    ASSERT_NO_FATAL_FAILURE(Launch(screenWidth, screenHeight, folder));
    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    Image shot;
    EXPECT_TRUE(ShotUntil(
        [&](const Image& image) {
            return CountBright(image, window.x, window.y, window.x + 200, window.y + 40, 200) > 0;
        },
        reactionSeconds, &shot))
        << "no frame rate drawn with the font";
    for (const ScreenWindow& shown : ListWindows(display)) EXPECT_EQ(shown.name, windowTitle) << "a box came up";
    long read = BytesRead(program);
    EXPECT_GE(read, 0);
    EXPECT_LT(read, readAllowanceBytes);
    std::cout << "the program read " << read << " bytes\n";
    EXPECT_EQ(EndWithEscape(), 0);
}

std::string CaseName(const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Pictures, MalformedPicture, ::testing::ValuesIn(Cases(true)), CaseName);
INSTANTIATE_TEST_SUITE_P(Pictures, RejectedPicture, ::testing::ValuesIn(Cases(false)), CaseName);

}  // namespace
