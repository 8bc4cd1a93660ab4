// tests/support/scratch_folder.cpp -- makes, enters, leaves and removes temporary test folders; copies Wine prefixes
#include "tests/support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder EnterScratchFolder made, and the working directory it left.
std::string enteredFolder;
// Set together with enteredFolder and cleared together with it; an empty enteredFolder means that
// no folder is entered.
std::string leftDirectory;

}  // namespace

std::string MakeScratchFolder(const std::string& purpose, bool withData) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("velkarin-" + purpose + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so from here on pattern is the real path.
    if (mkdtemp(pattern.data()) == nullptr) return "";
    if (withData) {
        std::error_code failed;
        std::filesystem::create_directory(pattern + "/data", failed);
        if (failed) {
            RemoveScratchFolder(pattern);
            return "";
        }
    }
    return pattern;
}

std::string MakeScratchFolderWithPictures(const std::string& purpose) {
    std::string folder = MakeScratchFolder(purpose, true);
    if (folder.empty()) return "";
    for (const char* picture : {"data/font.bmp", "data/textura.bmp"}) {
        std::error_code failed;
        std::filesystem::copy_file(std::string(VELKARIN_SOURCE_DIR) + "/" + picture, folder + "/" + picture, failed);
        if (failed) {
            // One failed copy discards the whole folder, so the caller gets both pictures or an
            // empty path.
            RemoveScratchFolder(folder);
            return "";
        }
    }
    return folder;
}

void RemoveScratchFolder(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string EnterScratchFolder(const std::string& purpose, bool withData) {
    std::error_code failed;
    // Read before the chdir below, after which the way back could no longer be asked for.
    std::string previous = std::filesystem::current_path(failed).string();
    if (failed) return "";
    std::string folder = MakeScratchFolder(purpose, withData);
    if (folder.empty()) return "";
    if (chdir(folder.c_str()) != 0) {
        RemoveScratchFolder(folder);
        return "";
    }
    // Recorded only after chdir succeeded, so a failed entry leaves LeaveScratchFolder nothing to
    // undo.
    enteredFolder = folder;
    leftDirectory = previous;
    return folder;
}

bool LeaveScratchFolder() {
    if (enteredFolder.empty()) return true;
    bool back = chdir(leftDirectory.c_str()) == 0;
    // Removed only once it is no longer the working directory.
    if (back) RemoveScratchFolder(enteredFolder);
    // Forgotten even when chdir failed: the folder then stays on disk, and a later call returns
    // true without trying again.
    enteredFolder.clear();
    leftDirectory.clear();
    return back;
}

bool CopyWinePrefix(const std::string& from, const std::string& to, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::create_hard_links,
             error);
    for (const char* registry : {"system.reg", "user.reg", "userdef.reg"}) {
        if (error) break;
        // The name is a hard link to the source's file at this point. It has to go first:
        // copy_file fails on an existing target, and writing through the link would change the
        // source prefix. All three registry files must exist in from, or the copy fails.
        fs::remove(fs::path(to) / registry, error);
        if (!error) fs::copy_file(fs::path(from) / registry, fs::path(to) / registry, error);
    }
    if (error) *why = "cannot copy the Wine prefix " + from + ": " + error.message();
    return !error;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return bool(file);
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Walks back over count + 1 newlines, the first being the one that ends the last line. For
// "a\nb\nc\n" and count 2, start goes 6, 5, 3, 1, and the result is "b\nc\n".
std::string LastLines(const std::string& text, int count) {
    size_t start = text.size();
    for (int line = 0; line <= count; ++line) {
        // A text of fewer lines is all of it (one that the namespace's unshare refused is one line).
        if (start == 0 || (start = text.rfind('\n', start - 1)) == std::string::npos) return text;
    }
    return text.substr(start + 1);
}

bool PathExists(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a link whose target is missing still counts as present.
    return lstat(path.c_str(), &info) == 0;
}
