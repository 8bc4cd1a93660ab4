// tests/platform_sdl/message_box_test.cpp -- Windows-1250 texts and the message box without a display
#include "platform/sdl/sdl_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <unistd.h>

namespace {

// The system's converter is an independent witness for every defined byte.
TEST(Windows1250, UpperHalfMatchesTheSystemsConverter) {
    iconv_t converter = iconv_open("UTF-8", "CP1250");
    ASSERT_NE(converter, (iconv_t)-1);
    int compared = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char input[2] = {(char)byte, 0};
        char output[8] = {};
        char* in = input;
        char* out = output;
        size_t inLeft = 1;
        size_t outLeft = sizeof output - 1;
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == (size_t)-1) {
            // Bytes the code page leaves undefined keep their value as a C1 control.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            char expected[3] = {(char)0xC2, (char)byte, 0};
            EXPECT_EQ(Utf8OfWindows1250(input), expected) << "byte 0x" << std::hex << byte;
            continue;
        }
        EXPECT_EQ(Utf8OfWindows1250(input), output) << "byte 0x" << std::hex << byte;
        ++compared;
    }
    iconv_close(converter);
    EXPECT_EQ(compared, 123) << "Windows-1250 defines all but five of the upper bytes";
}

TEST(Windows1250, ProgramsTextsBecomeUtf8) {
    struct TextCase {
        const char* windows1250;
        const char* utf8;
    };
    const TextCase texts[] = {
        {"Chyba na\xE8\xEDtania obr\xE1zka.", "Chyba na\u010D\u00EDtania obr\u00E1zka."},
        {"Chyba pri inicializ\xE1"
         "cii.",
         "Chyba pri inicializ\u00E1cii."},
        {"Nejde n\xE1jst PixelFormat.", "Nejde n\u00E1jst PixelFormat."},
        {"\x8A\x9E\xA0\xE8", "\u0160\u017E\u00A0\u010D"},
        {"\xBC\xBE\xD2\xF2\xC0\xE0\xF4", "\u013D\u013E\u0147\u0148\u0154\u0155\u00F4"},
        {"Would You Like To Run In Fullscreen Mode?", "Would You Like To Run In Fullscreen Mode?"},
        {"", ""},
    };
    for (const TextCase& text : texts) EXPECT_EQ(Utf8OfWindows1250(text.windows1250), text.utf8);
}

// Runs MessageBoxA with no display and returns what it wrote to standard error.
std::string StandardErrorOf(const std::function<void()>& show) {
    char path[] = "/tmp/platform_sdl_stderrXXXXXX";
    int file = mkstemp(path);
    EXPECT_GE(file, 0);
    std::fflush(stderr);
    int saved = dup(2);
    dup2(file, 2);
    show();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream written(path);
    std::stringstream contents;
    contents << written.rdbuf();
    unlink(path);
    return contents.str();
}

TEST(MessageBoxWithoutDisplay, ReportsOnStandardErrorAndAnswersToEndCleanly) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    struct BoxCase {
        const char* text;
        const char* caption;
        UINT flags;
        int answer;
        const char* written;
    };
    const BoxCase boxes[] = {
        {"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", MB_YESNO | MB_ICONQUESTION, IDNO,
         "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n"},
        {"Chyba pri inicializ\xE1"
         "cii.",
         "ERROR", MB_OK | MB_ICONWARNING, IDOK, "ERROR: Chyba pri inicializ\u00E1cii.\n"},
        {"Chyba na\xE8\xEDtania obr\xE1zka.", "ERROR", MB_ICONERROR, IDOK,
         "ERROR: Chyba na\u010D\u00EDtania obr\u00E1zka.\n"},
        {"Program se uzavrie.", "ERROR", MB_ICONINFORMATION, IDOK, "ERROR: Program se uzavrie.\n"},
    };
    for (const BoxCase& box : boxes) {
        int answer = 0;
        std::string written = StandardErrorOf([&] { answer = MessageBoxA(nullptr, box.text, box.caption, box.flags); });
        EXPECT_EQ(answer, box.answer) << box.text;
        EXPECT_EQ(written, box.written);
    }
}

}  // namespace
