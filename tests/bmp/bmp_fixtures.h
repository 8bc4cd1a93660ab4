// tests/bmp/bmp_fixtures.h -- small BMP files built byte by byte, with what the loader must make of them
#pragma once

#include "tests/support/bmp_files.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using Bytes = FileBytes;

// A file the loader must accept: the picture it must hand over, red, green,
// blue, bottom row first, rows packed.
struct DecodeCase {
    std::string name;
    Bytes file;
    int32_t width;
    int32_t height;
    Bytes rgb;
};

// A file the loader must reject, and the exact text of its one report.
struct ReportCase {
    std::string name;
    Bytes file;
    std::string text;
};

// Test names print the case's name rather than its bytes.
inline void PrintTo(const DecodeCase& fixture, std::ostream* out) { *out << fixture.name; }
inline void PrintTo(const ReportCase& fixture, std::ostream* out) { *out << fixture.name; }

// Every accepted layout the loader converts, one small picture each.
std::vector<DecodeCase> DecodeCases();

// Every way a file's contents can be refused, one file each.
std::vector<ReportCase> ReportCases();

// The loader's report texts.
extern const char* const unknownFormatReport;
extern const char* const outOfMemoryReport;
extern const char* const conversionErrorReport;
