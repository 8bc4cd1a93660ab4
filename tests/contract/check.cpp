// tests/contract/check.cpp -- the case list, failure notes and the runner's main
#include "tests/contract/check.h"

#include "tests/contract/driver.h"

#include <cstdio>
#include <cstring>

namespace {

// Collects cases before main starts, then lists them or runs the one named, between DriverStart
// and DriverStop. A failed check only raises failureCount and lets the body go on, while a
// requirement or a skip unwinds to main by throwing CaseEnded. The exit code comes from the count
// first and the skipped flag second.
struct CaseEntry {
    const char* name;
    CaseBody body;
};

// Filled by static initialisers before main runs.
enum { caseCapacity = 64 };
CaseEntry cases[caseCapacity];
// Zero before any static initialiser runs, so cases can register from several source files in
// whatever order those are initialised.
int caseCount;
int failureCount;

// Thrown to leave a case early; caught only by the runner.
struct CaseEnded {
    bool skipped;
};

}  // namespace

bool RegisterCase(const char* name, CaseBody body) {
    if (caseCount < caseCapacity) cases[caseCount++] = CaseEntry{name, body};
    return true;
}

void NoteFailure(const char* file, int line, const std::string& what) {
    ++failureCount;
    std::fprintf(stdout, "%s:%d: failed: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

void NoteProgress(const std::string& line) {
    std::fprintf(stdout, "  %s\n", line.c_str());
    std::fflush(stdout);
}

// Does not count a failure itself: REQUIRE calls NoteFailure first, and that count is what makes
// the case fail.
void AbandonCase(void) { throw CaseEnded{false}; }

void SkipCase(const std::string& why) {
    std::fprintf(stdout, "skipped on %s: %s\n", DriverName(), why.c_str());
    std::fflush(stdout);
    throw CaseEnded{true};
}

// contract_cases --list: the case names, one a line. contract_cases NAME: runs that case.
int main(int argumentCount, char** arguments) {
    if (argumentCount == 2 && std::strcmp(arguments[1], "--list") == 0) {
        for (int index = 0; index < caseCount; ++index) std::printf("%s\n", cases[index].name);
        return passedExitCode;
    }
    if (argumentCount != 2) {
        std::fprintf(stderr, "usage: %s --list | CASE\n", arguments[0]);
        return usageExitCode;
    }
    const CaseEntry* chosen = nullptr;
    // There is no break, so of two cases with the same name the last registered runs.
    for (int index = 0; index < caseCount; ++index)
        if (std::strcmp(cases[index].name, arguments[1]) == 0) chosen = &cases[index];
    if (!chosen) {
        std::fprintf(stderr, "no case named %s\n", arguments[1]);
        return usageExitCode;
    }

    std::string why;
    if (!DriverStart(&why)) {
        std::fprintf(stdout, "%s: the %s layer could not be prepared: %s\n", chosen->name, DriverName(), why.c_str());
        return failedExitCode;
    }
    bool skipped = false;
    try {
        chosen->body();
    } catch (const CaseEnded& ended) {
        skipped = ended.skipped;
    }
    // Reached after a normal return and after CaseEnded alike.
    DriverStop();
    // Failures outrank a skip: one failed CHECK followed by SkipCase exits with 1, not 77.
    if (failureCount > 0) {
        std::printf("%s on %s: %d failed check(s)\n", chosen->name, DriverName(), failureCount);
        return failedExitCode;
    }
    std::printf("%s on %s: %s\n", chosen->name, DriverName(), skipped ? "skipped" : "passed");
    return skipped ? skippedExitCode : passedExitCode;
}
