// tests/wine/windows_build_test.cpp -- velkarin.exe is a GUI program needing only system DLLs, built from the shared
// sources
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

// objdump's private-headers dump of the executable.
std::string HeaderDump() {
    std::string command = std::string(MINGW_OBJDUMP) + " -p '" VELKARIN_WINDOWS_BINARY "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::set<std::string> ImportedDlls(const std::string& dump) {
    std::set<std::string> dlls;
    const std::string mark = "DLL Name: ";
    for (size_t at = dump.find(mark); at != std::string::npos; at = dump.find(mark, at + 1)) {
        size_t end = dump.find('\n', at);
        dlls.insert(Lower(dump.substr(at + mark.size(), end - at - mark.size())));
    }
    return dlls;
}

}  // namespace

TEST(WindowsExecutable, ImportsOnlySystemDlls) {
    std::string dump = HeaderDump();
    ASSERT_NE(dump.find("pei-x86-64"), std::string::npos) << "not a 64-bit Windows executable:\n" << dump;

    // The compiler's runtime is linked in, so no libstdc++, libgcc or
    // winpthread DLL may appear; the C runtime is the system's msvcrt.
    const std::set<std::string> systemDlls = {"opengl32.dll", "glu32.dll",    "gdi32.dll", "user32.dll",
                                              "winmm.dll",    "kernel32.dll", "msvcrt.dll"};
    std::set<std::string> imported = ImportedDlls(dump);
    for (const std::string& dll : imported) EXPECT_TRUE(systemDlls.count(dll)) << dll << " is not a system DLL";

    // The program draws with OpenGL in a window of its own.
    for (const char* needed : {"opengl32.dll", "user32.dll", "gdi32.dll", "kernel32.dll"})
        EXPECT_TRUE(imported.count(needed)) << "does not import " << needed;
}

TEST(WindowsExecutable, IsAGuiProgram) {
    std::string dump = HeaderDump();
    // A console program would open a console window beside the render window.
    EXPECT_NE(dump.find("(Windows GUI)"), std::string::npos) << dump.substr(0, 2000);
}

TEST(SharedSources, DoNotDependOnThePlatform) {
    // Both builds compile shell/, render/, motion/, overlay/ and shared/ unchanged;
    // whatever differs between Windows and Linux lives in platform/.
    const std::regex platformTest(
        R"(#\s*(if|ifdef|ifndef|elif)\b.*(_WIN32|WIN32|_WIN64|__MINGW|_MSC_VER|__linux|__unix|__APPLE__))");
    const std::regex platformInclude(R"(#\s*include\s*[<"](windows\.h|SDL|unistd\.h|sys/|X11/|EGL/))");
    int filesRead = 0;
    for (const char* folder : {"shell", "render", "motion", "overlay", "shared"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(VELKARIN_SOURCE_DIR) + "/" + folder)) {
            std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            ++filesRead;
            std::ifstream file(entry.path());
            std::string line;
            for (int number = 1; std::getline(file, line); ++number) {
                EXPECT_FALSE(std::regex_search(line, platformTest))
                    << entry.path().string() << ":" << number << ": " << line;
                EXPECT_FALSE(std::regex_search(line, platformInclude))
                    << entry.path().string() << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(filesRead, 0);
}
