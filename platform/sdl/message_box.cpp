// platform/sdl/message_box.cpp -- MessageBoxA: Windows-1250 texts to UTF-8, shown as a GTK dialog or on standard error
#include "platform/sdl/sdl_state.h"

#include "platform/sdl/gtk_message_box.h"

#include <cstdio>
#include <cstring>

namespace {

// Unicode code points of the Windows-1250 bytes 0x80 to 0xFF. The five bytes
// the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) keep their own
// value, as the platform's conversion does.
const Uint16 upperHalfCodePoints[128] = {
    // 0x80
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    // 0x90
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    // 0xA0
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    // 0xB0
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    // 0xC0
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    // 0xD0
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    // 0xE0
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    // 0xF0
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

constexpr unsigned char firstUpperByte = 0x80;

void AppendUtf8(std::string& text, Uint16 codePoint) {
    if (codePoint < 0x80) {
        text += (char)codePoint;
    } else if (codePoint < 0x800) {
        text += (char)(0xC0 | (codePoint >> 6));
        text += (char)(0x80 | (codePoint & 0x3F));
    } else {
        text += (char)(0xE0 | (codePoint >> 12));
        text += (char)(0x80 | ((codePoint >> 6) & 0x3F));
        text += (char)(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string Utf8OfWindows1250(const char* text) {
    std::string converted;
    converted.reserve(std::strlen(text) * 2);
    for (const unsigned char* byte = (const unsigned char*)text; *byte != 0; ++byte) {
        if (*byte < firstUpperByte)
            converted += (char)*byte;
        else
            AppendUtf8(converted, upperHalfCodePoints[*byte - firstUpperByte]);
    }
    return converted;
}

// Every box of the program has no owner window, so none is looked at.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
    std::string utf8Text = Utf8OfWindows1250(text != nullptr ? text : "");
    // The platform captions a box without a caption "Error".
    std::string utf8Caption = Utf8OfWindows1250(caption != nullptr ? caption : "Error");
    int answer = ShowToolkitMessageBox(utf8Caption.c_str(), utf8Text.c_str(), flags);
    if (answer != 0) return answer;

    // No dialog can be shown (no display): the report goes to standard error
    // and the answer is the one that ends the program cleanly.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}
