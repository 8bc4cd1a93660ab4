// tests/shell/render_window_test.cpp -- creation, failure reports and tear-down of the render window
#include "platform/scripted/scripted.h"
#include "render/render.h"
#include "shared/scene.h"
#include "shell/shell.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Checks how the render window is created and torn down by comparing the scripted platform's
// journal of calls, line by line and in order, with expected lists. Most tests set the instance,
// arm a failure or a refused mode where needed, create the window and compare. Those that check a
// successful tear-down clear the journal in between, so that each half is matched on its own.
// Table-driven tests reset the scripted state for every row, and the handles, the fullscreen flag
// and the live-object counts show what is left afterwards.
HINSTANCE const testInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));

// Style 0x23 redraws on width and height changes (0x2 and 0x1) and gives the window its own device
// context (0x20).
const char classRegistration[] = "RegisterClassExA OpenGL style=0x23 icon=stock cursor=stock";
const char fullViewport[] = "glViewport 0,0 800x600";

// The framed window hears its size when it is first shown; the start-up
// sequence then sets the viewport again from the client rectangle.
const Lines windowedCreation = {
    classRegistration,
    "CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639",
    "GetDC",
    "ChoosePixelFormat -> 1",
    "SetPixelFormat 1",
    "wglCreateContext",
    "wglMakeCurrent context",
    "ShowWindow 5",
    fullViewport,
    "SetForegroundWindow",
    "SetFocus",
    fullViewport,
    "ShowCursor 0 -> -1",
};

// The popup hears its size as it is made, before its context exists.
const Lines fullscreenCreation = {
    classRegistration,
    "ChangeDisplaySettingsA 800x600x16 size=148 fields=0x1c0000 flags=4 -> 0",
    "CreateWindowExA Velkarin ex=0x40000 style=0x86000000 0,0 800x600",
    fullViewport,
    "GetDC",
    "ChoosePixelFormat -> 1",
    "SetPixelFormat 1",
    "wglCreateContext",
    "wglMakeCurrent context",
    "ShowWindow 5",
    "SetForegroundWindow",
    "SetFocus",
    fullViewport,
    "ShowCursor 0 -> -1",
};

// The glyph lists (the first 256 names of the context) go while it is current.
const Lines fullTearDown = {
    "glDeleteLists 1 256", "ShowCursor 1 -> 0", "wglMakeCurrent null",     "wglDeleteContext",
    "ReleaseDC",           "DestroyWindow",     "UnregisterClassA OpenGL",
};

// A tear-down after a creation that stopped before the glyph lists were built.
const char noGlyphLists[] = "glDeleteLists 0 256";

// Journal lines from the first that starts with from, to the end.
Lines JournalFrom(const std::string& from) {
    Lines tail;
    // Stays set after the first match, so later lines are kept whatever they start with. Without a
    // match the result is empty and the caller's comparison fails.
    bool found = false;
    for (const std::string& line : scriptedJournal) {
        if (!found && line.compare(0, from.size(), from) == 0) found = true;
        if (found) tail.push_back(line);
    }
    return tail;
}

// Builds a box line exactly as the journal writes it, so expected lists can hold boxes among the
// other calls.
std::string Box(const std::string& caption, const std::string& text, const char* flags,
                const char* owner = "no owner") {
    return "MessageBoxA " + caption + " | " + text + " | " + flags + " | " + owner;
}

// Runs the test in an empty folder, where no picture file exists.
void EnterEmptyFolder() { ASSERT_FALSE(EnterScratchFolder("shell").empty()); }

TEST(CreateRenderWindow, WindowedCreationRunsEveryStepInOrder) {
    instanceHandle = testInstance;
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
    // The whole journal is compared, so an extra, missing or reordered call fails as well as a
    // wrong one.
    EXPECT_EQ(scriptedJournal, windowedCreation);
    EXPECT_TRUE(scriptedMessageBoxes.empty());
    EXPECT_FALSE(fullscreen);
    EXPECT_EQ(scriptedClientWidth, 800);
    EXPECT_EQ(scriptedClientHeight, 600);
    // The cursor is put in the middle of the client area: 800 / 2 and 600 / 2.
    EXPECT_EQ(scriptedCursorPos.x, 400);
    EXPECT_EQ(scriptedCursorPos.y, 300);
    // OpenGL never hands out 0 as a list name; it is what a failed request returns.
    EXPECT_NE(cubeList, 0u);

    // The viewport follows the client rectangle; the start-up sequence ran in the new context.
    GLint viewport[4];
    // OpenGL queries answer for the current context, so these checks have to come before the
    // tear-down.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    EXPECT_TRUE(glIsList(cubeList));
    EXPECT_TRUE(glIsTexture(textureNames[0]));
    EXPECT_TRUE(glIsTexture(textureNames[1]));

    // Drops the creation lines so that the tear-down can be compared as a complete journal.
    scriptedJournal.clear();
    DestroyRenderWindow();
    EXPECT_EQ(scriptedJournal, fullTearDown);
    EXPECT_EQ(windowHandle, nullptr);
    EXPECT_EQ(deviceContext, nullptr);
    EXPECT_EQ(renderContext, nullptr);
    // The handles are cleared but the instance is kept, since the next creation registers its
    // class with it.
    EXPECT_EQ(instanceHandle, testInstance);
    // The counts catch an object that was never released even when the program's own handle to it
    // is null.
    EXPECT_EQ(scriptedLiveWindows, 0);
    EXPECT_EQ(scriptedLiveContexts, 0);
    EXPECT_EQ(scriptedRegisteredClasses, 0);
}

TEST(CreateRenderWindow, FullscreenChangesTheModeAndRestoresItAtTearDown) {
    instanceHandle = testInstance;
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, true));
    EXPECT_EQ(scriptedJournal, fullscreenCreation);
    EXPECT_TRUE(fullscreen);

    scriptedJournal.clear();
    DestroyRenderWindow();
    Lines tearDown = fullTearDown;
    // Index 2 is just after the cursor is shown and before the context is released, which is where
    // a fullscreen tear-down gives the mode back.
    tearDown.insert(tearDown.begin() + 2, "ChangeDisplaySettingsA null flags=0");
    EXPECT_EQ(scriptedJournal, tearDown);
}

TEST(CreateRenderWindow, PixelFormatIsFilledOnceWithTheFirstDepth) {
    instanceHandle = testInstance;
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
    EXPECT_EQ(pixelFormat.nSize, 40);
    EXPECT_EQ(pixelFormat.nVersion, 1);
    // 0x25 combines drawing to a window (0x4), OpenGL support (0x20) and double buffering (0x1).
    EXPECT_EQ(pixelFormat.dwFlags, 0x25u);
    EXPECT_EQ(pixelFormat.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(pixelFormat.cColorBits, 16);
    EXPECT_EQ(pixelFormat.cDepthBits, 16);
    // The fields are unsigned, so the sum is 0 only when each of them is 0.
    EXPECT_EQ(pixelFormat.cAlphaBits + pixelFormat.cAccumBits + pixelFormat.cStencilBits + pixelFormat.cAuxBuffers, 0);
    EXPECT_EQ(pixelFormat.iLayerType, PFD_MAIN_PLANE);
    DestroyRenderWindow();

    // A second creation in the same process registers again and reuses the request.
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 24, false));
    // This creation asked for 24 bits, yet the request still holds the 16 of the first one.
    EXPECT_EQ(pixelFormat.cColorBits, 16);
    // A count of 1 shows that the first tear-down removed its class before this creation
    // registered it again.
    EXPECT_EQ(scriptedRegisteredClasses, 1);
    DestroyRenderWindow();
}

TEST(CreateRenderWindow, FailedRegistrationReportsAndTouchesNothingElse) {
    instanceHandle = testInstance;
    ScriptedFail("RegisterClassExA");
    // Asks for fullscreen so that a display mode change made before or despite the failed
    // registration would show up in the journal.
    EXPECT_FALSE(CreateRenderWindow("Velkarin", 800, 600, 16, true));
    EXPECT_EQ(scriptedJournal, (Lines{std::string(classRegistration) + " -> failed",
                                      Box("ERROR", "Chyba pri registracii triedy okna.", "0x30")}));
}

// Windowed, the viewport follows the client rectangle the window was given,
// which a desktop with less room makes smaller than asked; fullscreen it is
// the mode's size, asked for, whatever the popup heard as it was made.
TEST(CreateRenderWindow, TheViewportFollowsTheClientAreaWindowedAndTheModeFullscreen) {
    instanceHandle = testInstance;
    // The scripted desktop grants 640x480 although 800x600 is requested, so the two sources of the
    // viewport size can be told apart.
    scriptedGrantedClientWidth = 640;
    scriptedGrantedClientHeight = 480;
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
    // Both lines carry the granted size: the first comes from showing the window, the second from
    // the start-up sequence.
    EXPECT_EQ(ScriptedJournalOf({"glViewport"}), (Lines{"glViewport 0,0 640x480", "glViewport 0,0 640x480"}));
    DestroyRenderWindow();

    scriptedJournal.clear();
    ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, true));
    // The popup's size message still says 640x480, and the start-up sequence then replaces it with
    // the requested mode size.
    EXPECT_EQ(ScriptedJournalOf({"glViewport"}), (Lines{"glViewport 0,0 640x480", fullViewport}));
    DestroyRenderWindow();
}

// The loader reports a picture it cannot decode over the render window, the
// one with the keyboard focus; the program's own reports have no owner.
TEST(CreateRenderWindow, AnUndecodablePictureIsReportedByTheLoaderOverTheWindowThenByTheProgram) {
    ASSERT_FALSE(EnterScratchFolder("shell", true).empty());
    FileBytes font = SolidPicture24(8, Rgb{255, 255, 255});
    // Only this header field is changed and the rest stays a regular 8x8 picture, so the refusal
    // can come from nothing else.
    PutField32(font, headerSizeAt, 64);
    ASSERT_TRUE(WriteFileBytes("data/font.bmp", font));
    // The second picture is readable, which leaves one picture failure to report.
    ASSERT_TRUE(WriteQuadrantPicture("data/textura.bmp", 8));
    instanceHandle = testInstance;
    EXPECT_FALSE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
    // The loader's box comes first, then the program's box named after the file, then the report
    // of the failed start. The last text is split after \xE1 because a hex escape takes every hex
    // digit that follows, and the next letter is c.
    EXPECT_EQ(ScriptedJournalOf({"MessageBoxA"}),
              (Lines{Box("Error", "Unknown DIB file format.", "0x0", "owner focus"),
                     Box("data/font.bmp", "Chyba na\xE8\xEDtania obr\xE1zka.", "0x10"),
                     Box("ERROR",
                         "Chyba pri inicializ\xE1"
                         "cii.",
                         "0x30")}));
    EXPECT_TRUE(LeaveScratchFolder());
}

// One refused display mode: the code the change returns, the explanation expected for it, and the
// user's choice.
struct DisplayModeCase {
    LONG result;
    const char* explanation;  // null: none shown
    // The reply to the question about continuing in a window, not to the explanation box.
    int answer;
};

const char displayCaption[] = "Chyba pri inicializacii grafickeho rezimu";
const char question[] = "Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?";

// The bad mode code appears with both answers, so the explanation and the choice are checked
// independently. The last row uses a code without a name, which must lead straight to the question
// like the other unexplained ones.
const DisplayModeCase displayModeCases[] = {
    {DISP_CHANGE_BADMODE, "The graphics mode is not supported.", IDYES},
    {DISP_CHANGE_BADMODE, "The graphics mode is not supported.", IDNO},
    {DISP_CHANGE_RESTART, "The computer must be restarted in order for the graphics mode to work.", IDYES},
    {DISP_CHANGE_FAILED, "The display driver failed the specified graphics mode.", IDNO},
    {DISP_CHANGE_BADFLAGS, "An invalid set of flags was passed in.", IDYES},
    {DISP_CHANGE_NOTUPDATED, nullptr, IDYES},
    {DISP_CHANGE_BADPARAM, nullptr, IDNO},
    {42, nullptr, IDNO},
};

TEST(CreateRenderWindow, RefusedDisplayModeExplainsAsksAndFollowsTheAnswer) {
    for (const DisplayModeCase& c : displayModeCases) {
        SCOPED_TRACE("result " + std::to_string(c.result) + (c.answer == IDYES ? " Yes" : " No"));
        // Rows share the globals and the journal, so each starts from a reset, and its own values
        // are set after it.
        ScriptedReset();
        instanceHandle = testInstance;
        scriptedDisplayChangeResult = c.result;
        // Answers are used up box by box. With an explanation the list is OK and then the answer;
        // without one the question is the first box, so the first entry must already be the
        // answer.
        scriptedAnswers = {c.explanation ? IDOK : c.answer, c.answer};

        bool created = CreateRenderWindow("Velkarin", 800, 600, 16, true);

        // Copied now because the Yes branch clears the journal before the boxes are compared.
        Lines boxes;
        for (const std::string& line : ScriptedJournalOf({"MessageBoxA"})) boxes.push_back(line);
        Lines expectedBoxes;
        if (c.explanation) expectedBoxes.push_back(Box(displayCaption, c.explanation, "0x10"));
        expectedBoxes.push_back(Box("Chyba", question, "0x34"));
        if (c.answer == IDYES) {
            EXPECT_TRUE(created);
            // Accepting the window clears the flag, which also keeps the later tear-down from
            // restoring a mode that was never changed.
            EXPECT_FALSE(fullscreen);
            EXPECT_EQ(ScriptedJournalOf({"CreateWindowExA"}),
                      Lines{"CreateWindowExA Velkarin ex=0x40100 style=0x6cf0000 0,0 816x639"});
            // A window that fell back never gives a mode back.
            scriptedJournal.clear();
            DestroyRenderWindow();
            EXPECT_TRUE(ScriptedJournalOf({"ChangeDisplaySettingsA"}).empty());
        } else {
            expectedBoxes.push_back(Box("ERROR", "Program se uzavrie.", "0x10"));
            EXPECT_FALSE(created);
            // Only a Yes falls back to a window, so after a No the flag still holds what was asked
            // for.
            EXPECT_TRUE(fullscreen);
            // Nothing is torn down: the class stays registered, no window, cursor untouched.
            EXPECT_EQ(scriptedRegisteredClasses, 1);
            EXPECT_TRUE(ScriptedJournalOf({"CreateWindowExA", "ShowCursor", "UnregisterClassA"}).empty());
        }
        EXPECT_EQ(boxes, expectedBoxes);
    }
}

// One creation step that is made to fail, with the report it must give.
struct CreationFailureCase {
    const char* operation;
    int succeedFirst;
    // How many calls fail once the successful ones are used up; the rows with -1 have no later
    // call that needs to succeed.
    int failCount;
    const char* text;
    Lines tearDown;  // what the failure releases before its report
};

// What is released when a device context exists but no rendering context does, hence no wgl calls.
// The cursor was not hidden yet, so showing it raises the count from 0 to 1, unlike the -1 to 0 of
// a full tear-down.
const Lines afterContext = {"ShowCursor 1 -> 1", "ReleaseDC", "DestroyWindow", "UnregisterClassA OpenGL"};

// Rows follow the order of creation, and each releases only what the earlier steps obtained.
// wglMakeCurrent fails just once, because the tear-down calls it again with null and that call has
// to succeed.
const CreationFailureCase creationFailureCases[] = {
    {"CreateWindowExA", 0, -1, "Chyba pri tvorbe okna.", {"ShowCursor 1 -> 1", "UnregisterClassA OpenGL"}},
    {"GetDC",
     0,
     -1,
     "Nejde vytvorit GL Device Context.",
     {"ShowCursor 1 -> 1", "DestroyWindow", "UnregisterClassA OpenGL"}},
    {"ChoosePixelFormat", 0, -1, "Nejde n\xE1jst PixelFormat.", afterContext},
    {"SetPixelFormat", 0, -1, "Nejde nastavit PixelFormat.", afterContext},
    {"wglCreateContext", 0, -1, "Nejde vytvorit GL Rendering Context.", afterContext},
    {"wglMakeCurrent",
     0,
     1,
     "Nejde aktivovat GL Rendering Context.",
     {"ShowCursor 1 -> 1", "wglMakeCurrent null", "wglDeleteContext", "ReleaseDC", "DestroyWindow",
      "UnregisterClassA OpenGL"}},
};

TEST(CreateRenderWindow, FailuresFromTheWindowOnTearDownFirstThenReport) {
    for (const CreationFailureCase& c : creationFailureCases) {
        SCOPED_TRACE(c.operation);
        ScriptedReset();
        instanceHandle = testInstance;
        ScriptedFail(c.operation, c.succeedFirst, c.failCount);

        EXPECT_FALSE(CreateRenderWindow("Velkarin", 800, 600, 16, false));

        // Deleting the glyph lists is attempted first in every case, with base 0 because none were
        // built.
        Lines expected = {noGlyphLists};
        expected.insert(expected.end(), c.tearDown.begin(), c.tearDown.end());
        expected.push_back(Box("ERROR", c.text, "0x30"));
        Lines failed;
        bool afterFailure = false;
        for (const std::string& line : scriptedJournal) {
            // Tested before the flag is set, so the failing line itself is left out and the list
            // begins with what follows it. ChoosePixelFormat needs its own match because its
            // failure is journalled as format 0.
            if (afterFailure) failed.push_back(line);
            if (line.find(" -> failed") != std::string::npos || line == "ChoosePixelFormat -> 0") afterFailure = true;
        }
        EXPECT_EQ(failed, expected);
        EXPECT_EQ(windowHandle, nullptr);
        EXPECT_EQ(deviceContext, nullptr);
        EXPECT_EQ(renderContext, nullptr);
        EXPECT_EQ(scriptedLiveWindows, 0);
        EXPECT_EQ(scriptedLiveContexts, 0);
        EXPECT_EQ(scriptedRegisteredClasses, 0);
    }
}

TEST(CreateRenderWindow, FailureInFullscreenGivesTheModeBackBeforeTheReport) {
    instanceHandle = testInstance;
    ScriptedFail("ChoosePixelFormat");
    EXPECT_FALSE(CreateRenderWindow("Velkarin", 800, 600, 16, true));
    // The mode is restored before the box appears, so the report is shown on the user's normal
    // desktop.
    EXPECT_EQ(JournalFrom("ChoosePixelFormat"),
              (Lines{"ChoosePixelFormat -> 0", noGlyphLists, "ShowCursor 1 -> 1", "ChangeDisplaySettingsA null flags=0",
                     "ReleaseDC", "DestroyWindow", "UnregisterClassA OpenGL",
                     Box("ERROR", "Nejde n\xE1jst PixelFormat.", "0x30")}));
}

TEST(CreateRenderWindow, MissingPicturesAreReportedThenTheWindowGoesThenTheStartFails) {
    EnterEmptyFolder();
    instanceHandle = testInstance;
    EXPECT_FALSE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
    // The second picture is tried although the first is missing, so one start names both files.
    // Both boxes come while the window still exists, and the general report follows its tear-down.
    EXPECT_EQ(
        JournalFrom("MessageBoxA"),
        (Lines{Box("data/font.bmp", "Chyba na\xE8\xEDtania obr\xE1zka.", "0x10"),
               Box("data/textura.bmp", "Chyba na\xE8\xEDtania obr\xE1zka.", "0x10"), noGlyphLists, "ShowCursor 1 -> 1",
               "wglMakeCurrent null", "wglDeleteContext", "ReleaseDC", "DestroyWindow", "UnregisterClassA OpenGL",
               Box("ERROR",
                   "Chyba pri inicializ\xE1"
                   "cii.",
                   "0x30")}));
    for (const ScriptedMessageBox& box : scriptedMessageBoxes) EXPECT_FALSE(box.hasOwner);
    EXPECT_TRUE(LeaveScratchFolder());
}

// One release that is refused, and the text of the box it must cause.
struct TearDownFailureCase {
    const char* operation;
    const char* text;
};

const TearDownFailureCase tearDownFailureCases[] = {
    {"wglMakeCurrent", "DC a RC chyba."},
    {"wglDeleteContext", "Chyba: Delete Rendering Context."},
    {"ReleaseDC", "Chyba: Uvolnenia Device Context."},
    {"DestroyWindow", "Chyba: hWnd."},
    {"UnregisterClassA", "Nejde odregistrovat okno."},
};

TEST(DestroyRenderWindow, EachFailedReleaseIsReportedAndTheTearDownGoesOn) {
    for (const TearDownFailureCase& c : tearDownFailureCases) {
        SCOPED_TRACE(c.operation);
        ScriptedReset();
        instanceHandle = testInstance;
        ASSERT_TRUE(CreateRenderWindow("Velkarin", 800, 600, 16, false));
        // Armed only after the creation succeeded, since wglMakeCurrent is used there too and
        // would fail too early.
        ScriptedFail(c.operation);
        scriptedJournal.clear();

        DestroyRenderWindow();

        Lines expected;
        // Derives the expectation from the regular tear-down. For ReleaseDC its line gains the
        // failure mark and a box follows, while the lines for DestroyWindow and the class stay as
        // they were.
        for (const std::string& line : fullTearDown) {
            // Compares the beginning only, because journal lines may carry arguments, as in
            // "wglMakeCurrent null".
            bool failing = line.compare(0, strlen(c.operation), c.operation) == 0;
            expected.push_back(failing ? line + " -> failed" : line);
            if (failing) expected.push_back(Box("ERROR", c.text, "0x40"));
        }
        EXPECT_EQ(scriptedJournal, expected);
        // The handles are cleared even when the release was refused, so nothing later uses or
        // releases them again.
        EXPECT_EQ(windowHandle, nullptr);
        EXPECT_EQ(deviceContext, nullptr);
        EXPECT_EQ(renderContext, nullptr);
        // Only a failed unregistration forgets the instance.
        EXPECT_EQ(instanceHandle, std::string(c.operation) == "UnregisterClassA" ? nullptr : testInstance);
    }
}

}  // namespace
