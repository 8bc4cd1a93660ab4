// platform/picture_file.h -- picture files opened and mapped read-only, and read through the mapping, with each platform's own calls
#pragma once

#include <stddef.h>
#include <stdint.h>

// A picture file held in memory for decoding: mapped read-only, so that only
// the pages the decoder touches are ever read from it.
struct MappedFile {
    const uint8_t* bytes;
    size_t byteCount;
    void* mapping;  // the platform's mapping object, where it has one
};

// Whether path opens for reading as a picture file, as the C library's fopen
// does on Windows, which refuses a directory: here only an existing regular
// file opens; a directory, FIFO or device does not, and the check neither
// waits nor reads. Reports nothing.
bool PictureFileOpens(const char* path);

// Maps the regular, non-empty file at path read-only into *mapped; false
// (nothing mapped, nothing reported) when it cannot be opened, is no regular
// file, is empty or cannot be mapped. Release with UnmapPictureFile.
bool MapPictureFile(const char* path, MappedFile* mapped);
// Releases a mapping MapPictureFile made.
void UnmapPictureFile(const MappedFile& mapped);

// Runs read(context), which reads through the mapping, and returns true when
// it ran to its end. Another program may cut the file short meanwhile: a read
// past its new end then ends read where it stands (no destructor runs, what it
// allocated is the caller's to release through what it left in context) and
// false is returned. Between the mapping and the unmapping, on one thread at a
// time; on Windows, where a mapped file cannot be cut short, read just runs.
bool ReadMappedPictureFile(const MappedFile& mapped, void (*read)(void* context), void* context);
