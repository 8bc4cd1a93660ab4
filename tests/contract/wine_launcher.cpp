// tests/contract/wine_launcher.cpp -- runs one contract case of the Windows build under Wine on a private Xvfb,
// and plays the user for it through XTEST
//
// Usage: contract_wine_launcher CASE. The case's requests arrive on its
// standard output as lines "@driver ..." and are answered with "ok" on its
// standard input; every other line is the case's log and is passed on. The
// exit code is the case's (77: skipped).
#include "tests/contract/x_user.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/xvfb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wine's own output is silenced; the .NET and HTML engines would be offered
// for download and the menu builder writes into $HOME.
const char wineDebug[] = "WINEDEBUG=-all";
const char wineDllOverrides[] = "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d";
const char caseWindowTitle[] = "Velkarin contract";
const int screenWidth = 800, screenHeight = 600;
const double caseSeconds = 90, wineserverSeconds = 30;

struct Run {
    XServer server;
    Display* display = nullptr;
    std::string folder;
    std::string prefix;
    ::Window other = 0;  // the other program's window, once asked for
};

// A Wine program of the run: its prefix, its display, Wine quiet.
ChildCommand WineCommand(const Run& run, std::vector<std::string> argv) {
    ChildCommand command;
    command.argv = std::move(argv);
    // The processes Wine starts itself take the same 64-bit loader.
    command.environment = {"WINEPREFIX=" + run.prefix, "DISPLAY=" + run.server.display, wineDebug, wineDllOverrides,
                           "WINELOADER=" WINE64_LOADER};
    return command;
}

// Does what the case asked; false for a request it does not know.
bool Serve(Run& run, const std::string& request) {
    if (request == "hello") return true;
    if (request.compare(0, 4, "key ") == 0) {
        int virtualKey = 0;
        char direction[8] = {};
        if (std::sscanf(request.c_str() + 4, "%d %7s", &virtualKey, direction) != 2) return false;
        return PressVirtualKey(run.display, (unsigned char)virtualKey, std::strcmp(direction, "down") == 0);
    }
    if (request == "focus-elsewhere") {
        run.other = FocusOtherWindow(run.display);
        return run.other != 0;
    }
    if (request == "focus-back") {
        ::Window window = FindNamedWindow(run.display, caseWindowTitle);
        if (window == 0) return false;
        ClickWindow(run.display, window);
        return true;
    }
    return false;
}

}  // namespace

int main(int argumentCount, char** arguments) {
    if (argumentCount != 2) {
        std::fprintf(stderr, "usage: %s CASE\n", arguments[0]);
        return 2;
    }
    const std::string caseName = arguments[1];
    Run run;
    run.folder = std::string(CONTRACT_RUNS_DIR) + "/" + caseName;
    run.prefix = run.folder + "/prefix";
    std::error_code error;
    fs::remove_all(run.folder, error);
    fs::create_directories(run.folder, error);
    std::string why;
    if (error || !CopyWinePrefix(WINE_TEMPLATE_DIR "/prefix", run.prefix, &why)) {
        std::fprintf(stderr, "%s\n", error ? error.message().c_str() : why.c_str());
        return 1;
    }

    run.server = StartXvfb(screenWidth, screenHeight);
    if (run.server.display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    run.display = XOpenDisplay(run.server.display.c_str());
    if (!run.display) {
        std::fprintf(stderr, "cannot open %s\n", run.server.display.c_str());
        StopXvfb(run.server);
        return 1;
    }

    ChildCommand caseCommand = WineCommand(run, {WINE64_LOADER, CONTRACT_WINDOWS_CASES, caseName});
    caseCommand.pipeInput = true;
    caseCommand.pipeOutput = true;
    ChildPipes casePipes;
    pid_t pid = StartChild(caseCommand, &casePipes);
    if (pid < 0) return 1;
    FILE* caseOutput = fdopen(casePipes.fromChild, "r");
    FILE* caseInput = fdopen(casePipes.toChild, "w");

    // The case's log goes on to ours; its requests are served in turn.
    const std::string requestMark = "@driver ";
    char line[4096];
    while (std::fgets(line, sizeof line, caseOutput)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.compare(0, requestMark.size(), requestMark) != 0) {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            continue;
        }
        std::string request = text.substr(requestMark.size());
        bool done = Serve(run, request);
        if (!done) std::printf("launcher: could not do \"%s\"\n", request.c_str());
        std::fprintf(caseInput, done ? "ok\n" : "failed\n");
        std::fflush(caseInput);
    }
    int exitCode = WaitChild(pid, caseSeconds);
    fclose(caseInput);
    fclose(caseOutput);

    // The run's wineserver and its helpers outlive the case unless told to go.
    pid_t killer = StartChild(WineCommand(run, {"wineserver", "-k"}));
    if (killer > 0) WaitChild(killer, wineserverSeconds);
    XCloseDisplay(run.display);
    StopXvfb(run.server);
    fs::remove_all(run.folder, error);
    return exitCode;
}
