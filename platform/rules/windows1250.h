// platform/rules/windows1250.h -- the program's 8-bit texts (code page Windows-1250) as UTF-8, for every layer
#pragma once

#include <string>

// The UTF-8 text of a NUL-terminated Windows-1250 string.
std::string Utf8OfWindows1250(const char* text);
