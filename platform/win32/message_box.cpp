// platform/win32/message_box.cpp -- the program's MessageBoxA on Windows: Windows-1250 texts shown in the wide box
#include "platform/win32.h"

#include <string>

namespace {

// The program's texts are written in the Central European code page.
constexpr UINT programCodePage = 1250;

// The UTF-16 text of a Windows-1250 string; every byte has a character there,
// so the conversion cannot fail on the program's texts.
std::wstring WideOfWindows1250(LPCSTR text) {
    if (text == nullptr) return std::wstring();
    int length = MultiByteToWideChar(programCodePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(programCodePage, 0, text, -1, &wide[0], length);
    wide.resize(length - 1);  // without the terminating NUL, which c_str() gives back
    return wide;
}

}  // namespace

int WINAPI MessageBoxOfWindows1250(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::wstring wideText = WideOfWindows1250(text);
    std::wstring wideCaption = WideOfWindows1250(caption);
    // A box without a caption is captioned by the system, as MessageBoxA's is.
    return MessageBoxW(owner, wideText.c_str(), caption != nullptr ? wideCaption.c_str() : nullptr, type);
}
