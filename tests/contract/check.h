// tests/contract/check.h -- a self-contained case runner, so one case source builds for every platform layer
//
// GoogleTest is not there for the Windows cross-build, so the contract cases
// use this instead: a case is a function registered by name, checks note
// failures and carry on, a requirement ends the case, and the runner's main
// runs the one case named on its command line in a process of its own.
#pragma once

#include <sstream>
#include <string>

typedef void (*CaseBody)(void);

// Adds a case to the runner's list; always true (its value registers the case).
bool RegisterCase(const char* name, CaseBody body);

// Defines and registers a case.
#define CONTRACT_CASE(name)                                           \
    static void name(void);                                           \
    static const bool name##IsRegistered = RegisterCase(#name, name); \
    static void name(void)

// Notes a failed check; the case goes on.
void NoteFailure(const char* file, int line, const std::string& what);
// Ends the case at once as failed (after a failed requirement).
[[noreturn]] void AbandonCase(void);
// Ends the case at once as skipped: only where the layer under test cannot
// show the behaviour at all, never because it shows it wrongly.
[[noreturn]] void SkipCase(const std::string& why);

// A line for the log of a case, shown whatever the outcome.
void NoteProgress(const std::string& line);

template <typename Value>
std::string Shown(const Value& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

#define CHECK(condition) ((condition) ? true : (NoteFailure(__FILE__, __LINE__, "CHECK(" #condition ")"), false))

#define CHECK_MSG(condition, message) \
    ((condition) ? true : (NoteFailure(__FILE__, __LINE__, "CHECK(" #condition "): " + std::string(message)), false))

#define CHECK_EQ(actual, expected)                                                                         \
    (((actual) == (expected))                                                                              \
         ? true                                                                                            \
         : (NoteFailure(__FILE__, __LINE__,                                                                \
                        #actual " is " + Shown(actual) + ", expected " #expected " = " + Shown(expected)), \
            false))

#define REQUIRE(condition)                                              \
    do {                                                                \
        if (!(condition)) {                                             \
            NoteFailure(__FILE__, __LINE__, "REQUIRE(" #condition ")"); \
            AbandonCase();                                              \
        }                                                               \
    } while (0)

#define REQUIRE_MSG(condition, message)                                                          \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            NoteFailure(__FILE__, __LINE__, "REQUIRE(" #condition "): " + std::string(message)); \
            AbandonCase();                                                                       \
        }                                                                                        \
    } while (0)

// The exit codes of a case's run: ctest treats skippedExitCode as skipped.
enum { passedExitCode = 0, failedExitCode = 1, skippedExitCode = 77, usageExitCode = 2 };
