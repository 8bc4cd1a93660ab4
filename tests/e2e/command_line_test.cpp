// tests/e2e/command_line_test.cpp -- the built program's options: --help, --version, and every other argument refused
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

namespace {

const double endSeconds = 20;

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    // When this is empty, the test requires standard output to be empty as well.
    std::vector<std::string> inOutput;  // each found on standard output
    std::string error;                  // standard error, whole
};

// GoogleTest finds this overload through the argument's type and prints the case's name instead of
// its raw bytes.
void PrintTo(const CommandLineCase& testCase, std::ostream* out) { *out << testCase.name; }

const char usage[] = "Usage: velkarin [--help | --version]\n";

// The refused cases expect exit code 2 and an empty standard output. In SecondArgument the
// expected complaint names --help, not --version, and no version text may appear before it.
const CommandLineCase cases[] = {
    {"Help",
     {"--help"},
     0,
     {"Usage: velkarin [--help | --version]", "Escape", "F1", "data/font.bmp", "data/textura.bmp",
      "/usr/share/velkarin", "SDL_VIDEODRIVER", "LP_NUM_THREADS"},
     ""},
    {"Version", {"--version"}, 0, {"Velkarin " VELKARIN_VERSION "\n"}, ""},
    {"UnknownOption", {"--fullscreen"}, 2, {}, std::string("velkarin: unexpected argument '--fullscreen'\n") + usage},
    {"ShortOption", {"-h"}, 2, {}, std::string("velkarin: unexpected argument '-h'\n") + usage},
    {"PlainArgument", {"data/font.bmp"}, 2, {}, std::string("velkarin: unexpected argument 'data/font.bmp'\n") + usage},
    {"SecondArgument", {"--version", "--help"}, 2, {}, std::string("velkarin: unexpected argument '--help'\n") + usage},
};

// A file that cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
protected:
    void SetUp() override { folder = MakeScratchFolder("command-line"); }
    void TearDown() override { RemoveScratchFolder(folder); }
    std::string folder;
};

// Run with no display to be reached: a program that went on to its start
// question would print it on standard error (and then its failed window).
TEST_P(CommandLine, AnswersAtOnceWithoutOpeningAnything) {
    // An empty folder would put both files in the root directory.
    ASSERT_FALSE(folder.empty());
    const CommandLineCase& testCase = GetParam();
    std::string outputPath = folder + "/output.txt";
    std::string errorPath = folder + "/error.txt";
    // The shell takes errorPath as $0 and the program with its arguments as $@, so nothing needs
    // quoting; it redirects standard error to that file. exec replaces the shell, so the exit code
    // waited for is the program's own.
    std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" 2>\"$0\"", errorPath, VELKARIN_BINARY};
    argv.insert(argv.end(), testCase.arguments.begin(), testCase.arguments.end());
    pid_t program = StartChild({argv, folder, {"DISPLAY=", "WAYLAND_DISPLAY="}, outputPath, false});
    ASSERT_GT(program, 0);
    // Waiting comes before reading the files, since the program may write to them until it ends.
    EXPECT_EQ(WaitChild(program, endSeconds), testCase.exitCode);

    std::string output = FileText(outputPath);
    for (const std::string& expected : testCase.inOutput)
        EXPECT_NE(output.find(expected), std::string::npos) << "no \"" << expected << "\" in:\n" << output;
    if (testCase.inOutput.empty()) {
        EXPECT_EQ(output, "");
    }
    EXPECT_EQ(FileText(errorPath), testCase.error);
}

// Names each test after its case, as in
// Arguments/CommandLine.AnswersAtOnceWithoutOpeningAnything/Help; GoogleTest needs these names
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
