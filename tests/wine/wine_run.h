// tests/wine/wine_run.h -- runs the Windows build under Wine on a private X server
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/x_screen.h"
#include "tests/support/xvfb.h"

// One run of velkarin.exe: its X server, its own copy of the prepared Wine
// prefix (so parallel runs never share a wineserver) and its working folder.
struct WineRun {
    XServer server;
    Display* screen = nullptr;
    std::string folder;   // the run's folder: velkarin.exe, data/ when asked for, the prefix, the log
    std::string prefix;   // WINEPREFIX of this run
    std::string logPath;  // Wine's standard output and error, with the message-box trace
    pid_t pid = -1;
    // The locale Wine runs in, which gives it its ANSI code page: Slovak
    // (Windows-1250, the program's own), or westernLocale (Windows-1252).
    std::string locale = slovakLocale;
    static constexpr const char* slovakLocale = "sk_SK.UTF-8";
    static constexpr const char* westernLocale = "en_US.UTF-8";
};

// Starts a width x height screen, lays out the run's folder named name as a
// Windows user would (velkarin.exe beside data/, or without data/ when
// withData is false) and starts the program in it under Wine, in run.locale.
// False (with the reason in *why) when any part could not be started.
bool StartVelkarin(WineRun& run, const std::string& name, int width, int height, bool withData, std::string* why);

// Waits up to seconds for the program to end; its exit code, or -1 when it
// did not end in time (it is killed then).
int WaitVelkarin(WineRun& run, double seconds);

// Polls until happened() holds (true), or until the program has ended or has
// gone on for hangSeconds without it (false, the program taken to hang). A step
// of Wine's (its start above all) takes under a second on an idle machine and
// many times that on a loaded one, so the wait follows the program, not a clock.
bool WaitWhileRunning(const WineRun& run, const std::function<bool()>& happened);
extern const double hangSeconds;

// Ends whatever of the run still lives (program, wineserver, X server) and
// removes the run's prefix. The folder is kept when keepFolder is true.
void EndRun(WineRun& run, bool keepFolder);

// The texts of the message boxes the program has opened so far, in order,
// decoded from Wine's trace into UTF-8.
std::vector<std::string> MessageBoxTexts(const WineRun& run);

// Bytes in the Windows-1250 code page, as the program holds its texts, in UTF-8.
std::string FromWindows1250(const std::string& bytes);

// Saves image under the run's folder as name.ppm and returns the path.
std::string SaveShot(const WineRun& run, const Image& image, const std::string& name);
