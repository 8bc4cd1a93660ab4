// tests/support/scratch_folder.h -- fresh temporary folders for tests, running a test inside one, copies of a Wine prefix
#pragma once

#include <string>

// Makes a fresh folder under the temporary directory, its name starting with
// "velkarin-" and purpose, holding an empty data/ folder when withData is true.
// Returns its path, empty on failure.
std::string MakeScratchFolder(const std::string& purpose, bool withData = false);

// Makes a scratch folder as MakeScratchFolder does, with a private copy of the
// program's two pictures in its data/ folder. Returns its path, empty on failure.
std::string MakeScratchFolderWithPictures(const std::string& purpose);

// Writes text to the file at path, replacing it; false on failure.
bool WriteTextFile(const std::string& path, const std::string& text);
// The whole file at path, or "" when it cannot be read.
std::string ReadTextFile(const std::string& path);
// The last count lines of text (a log's end), for failure messages.
std::string LastLines(const std::string& text, int count);
// Whether anything (a file, folder, socket or link) is at path.
bool PathExists(const std::string& path);
// Removes a folder and everything in it; an empty path is ignored.
void RemoveScratchFolder(const std::string& path);

// Makes a scratch folder as MakeScratchFolder does and makes it the working
// directory. Returns its path, empty on failure (the working directory is then
// unchanged). One at a time.
std::string EnterScratchFolder(const std::string& purpose, bool withData = false);

// Goes back to the working directory EnterScratchFolder left and removes the
// folder it made; false when going back failed. Without a folder entered it does nothing.
bool LeaveScratchFolder();

// Copies a prepared Wine prefix from `from` to `to`, the DLLs as hard links
// (Wine only reads them) and the registry files for real (wineserver rewrites
// them). False on failure, with the reason in *why.
bool CopyWinePrefix(const std::string& from, const std::string& to, std::string* why);
