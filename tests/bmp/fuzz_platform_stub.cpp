// tests/bmp/fuzz_platform_stub.cpp -- the two platform calls the loader makes, counted, for the fuzzer
#include "platform/win32.h"

#include <cstring>

int fuzzReportCount = 0;

HWND GetFocus(void) { return nullptr; }

// Checks that every report is one of the loader's own texts with its caption.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
    if (!text || !caption || std::strcmp(caption, "Error") != 0 || flags != MB_OK) __builtin_trap();
    if (std::strcmp(text, "Unknown DIB file format.") != 0 && std::strcmp(text, "Out of memory.") != 0 &&
        std::strcmp(text, "Image file conversion error.") != 0)
        __builtin_trap();
    fuzzReportCount++;
    return IDOK;
}
