// tests/bmp/write_corpus.cpp -- writes the loader's test fixtures as files, the fuzzer's seed corpus
//
// Usage: bmp_write_corpus DIRECTORY
#include "tests/bmp/bmp_fixtures.h"

#include <cstdio>
#include <string>

// Writes every decode fixture, then every report fixture, as NAME.bmp in the given directory, and
// exits 0 only if the tally equals the number of fixtures, 1 if not, 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    std::string directory = argv[1];
    int written = 0;
    for (const DecodeCase& fixture : DecodeCases())
        written += WriteFileBytes(directory + "/" + fixture.name + ".bmp", fixture.file);
    // Names must differ across both lists, since they share one directory and a repeated name
    // means the same path.
    for (const ReportCase& fixture : ReportCases())
        written += WriteFileBytes(directory + "/" + fixture.name + ".bmp", fixture.file);
    size_t expected = DecodeCases().size() + ReportCases().size();
    if (size_t(written) != expected) {
        std::fprintf(stderr, "wrote %d of %zu files into %s\n", written, expected, directory.c_str());
        return 1;
    }
    std::printf("wrote %d files into %s\n", written, directory.c_str());
    return 0;
}
