// tests/wine/wine_run.cpp -- lays out a Windows user's folder, a prefix copy and a Wine process per test
#include "tests/wine/wine_run.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <iconv.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Wine's own debug output is silenced except for the message-box channel,
// which names the text of every box as it opens. The .NET and HTML engines
// would be offered for download, and the menu builder writes into $HOME.
const char wineDebugChannels[] = "WINEDEBUG=-all,trace+msgbox";
const char wineDllOverrides[] = "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d";
const char messageBoxTraceMark[] = "trace:msgbox:MSGBOX_OnInit L\"";

const auto pollInterval = std::chrono::milliseconds(50);

// The processes Wine starts itself take the same 64-bit loader.
std::vector<std::string> WineEnvironment(const WineRun& run) {
    return {"WINEPREFIX=" + run.prefix,
            wineDebugChannels,
            wineDllOverrides,
            "WINELOADER=" WINE64_LOADER,
            "LOCPATH=" WINE_TEMPLATE_DIR "/locale",
            "LC_ALL=" + run.locale,
            "DISPLAY=" + run.server.display};
}

// Appends one UTF-16 code unit (the Basic Multilingual Plane only) as UTF-8.
void AppendUtf8(std::string& out, unsigned unit) {
    if (unit < 0x80) {
        out += char(unit);
    } else if (unit < 0x800) {
        out += char(0xC0 | (unit >> 6));
        out += char(0x80 | (unit & 0x3F));
    } else {
        out += char(0xE0 | (unit >> 12));
        out += char(0x80 | ((unit >> 6) & 0x3F));
        out += char(0x80 | (unit & 0x3F));
    }
}

// Undoes the escaping of Wine's debug strings: \n \r \t \" \\ and \xxxx (four
// hex digits) for every other character outside printable ASCII.
std::string DecodeTraceString(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') break;
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char escaped = text[++i];
        if (escaped == 'n')
            out += '\n';
        else if (escaped == 'r')
            out += '\r';
        else if (escaped == 't')
            out += '\t';
        else if (escaped == '"' || escaped == '\\')
            out += escaped;
        else {
            AppendUtf8(out, unsigned(std::stoul(text.substr(i, 4), nullptr, 16)));
            i += 3;
        }
    }
    return out;
}

}  // namespace

// Below the tests' own time limit, so that a hang is reported with what the screen shows.
const double hangSeconds = 150;

bool StartVelkarin(WineRun& run, const std::string& name, int width, int height, bool withData, std::string* why) {
    run.folder = std::string(WINE_RUNS_DIR) + "/" + name;
    run.prefix = run.folder + "/prefix";
    run.logPath = run.folder + "/wine.log";
    std::error_code error;
    fs::remove_all(run.folder, error);
    fs::create_directories(run.folder, error);
    if (error) {
        *why = "cannot make " + run.folder + ": " + error.message();
        return false;
    }
    if (!CopyWinePrefix(WINE_TEMPLATE_DIR "/prefix", run.prefix, why)) return false;

    // What a Windows user has: the program and its data folder side by side.
    fs::copy_file(VELKARIN_WINDOWS_BINARY, run.folder + "/velkarin.exe", error);
    if (!error && withData) fs::create_directory_symlink(VELKARIN_SOURCE_DIR "/data", run.folder + "/data", error);
    if (error) {
        *why = "cannot lay out " + run.folder + ": " + error.message();
        return false;
    }

    run.server = StartXvfb(width, height);
    if (run.server.display.empty()) {
        *why = "Xvfb did not start";
        return false;
    }
    run.screen = OpenScreen(run.server.display, 0);
    if (!run.screen) {
        *why = "cannot open display " + run.server.display;
        return false;
    }
    run.pid = StartChild({{WINE64_LOADER, "velkarin.exe"}, run.folder, WineEnvironment(run), run.logPath, true});
    if (run.pid < 0) {
        *why = "cannot start wine";
        return false;
    }
    return true;
}

int WaitVelkarin(WineRun& run, double seconds) {
    if (run.pid < 0) return -1;
    int code = WaitChild(run.pid, seconds);
    run.pid = -1;
    return code;
}

bool WaitWhileRunning(const WineRun& run, const std::function<bool()>& happened) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(hangSeconds);
    for (;;) {
        if (happened()) return true;
        // What the program did just before it ended still counts.
        if (!ChildRunning(run.pid)) return happened();
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
}

void EndRun(WineRun& run, bool keepFolder) {
    EndChild(run.pid);
    run.pid = -1;
    // The run's wineserver and its helper processes (explorer, services)
    // outlive the program by a few seconds unless told to go now.
    if (!run.prefix.empty() && fs::exists(run.prefix)) {
        pid_t killer = StartChild({{"wineserver", "-k"}, run.folder, WineEnvironment(run), run.logPath, true});
        if (killer > 0) WaitChild(killer, 30);
    }
    CloseScreen(run.screen);
    run.screen = nullptr;
    StopXvfb(run.server);
    std::error_code error;
    if (!run.prefix.empty()) fs::remove_all(run.prefix, error);
    if (!keepFolder && !run.folder.empty()) fs::remove_all(run.folder, error);
}

std::vector<std::string> MessageBoxTexts(const WineRun& run) {
    std::vector<std::string> texts;
    std::ifstream log(run.logPath);
    std::string line;
    while (std::getline(log, line)) {
        size_t mark = line.find(messageBoxTraceMark);
        if (mark != std::string::npos)
            texts.push_back(DecodeTraceString(line.substr(mark + sizeof messageBoxTraceMark - 1)));
    }
    return texts;
}

std::string FromWindows1250(const std::string& bytes) {
    iconv_t converter = iconv_open("UTF-8", "CP1250");
    if (converter == iconv_t(-1)) return "(no CP1250 converter)";
    std::string out(bytes.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* outPointer = &out[0];
    size_t outLeft = out.size();
    size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (result == size_t(-1)) return "(not Windows-1250)";
    out.resize(out.size() - outLeft);
    return out;
}

std::string SaveShot(const WineRun& run, const Image& image, const std::string& name) {
    std::string path = run.folder + "/" + name + ".ppm";
    SavePpm(image, path);
    return path;
}
