// render/bmp_loader.cpp -- reads BMP picture files into packed 24-bit RGB pixels
//
// The file is mapped into memory read-only and decoded in place, so only the
// bytes its headers call for are ever read from it; one cut short while it is
// read reads as one that was short from the start. It is
// untrusted input: every offset, size and count taken from it is checked
// against the bytes actually present before anything is read through it, and
// the picture's size is bounded before anything is allocated for it.

#include "render/bmp_loader.h"

#include "platform/picture_file.h"
#include "platform/win32.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {

// The loader's reports; every one is captioned errorCaption.
const char* const errorCaption = "Error";
const char* const unknownFormatText = "Unknown DIB file format.";
const char* const outOfMemoryText = "Out of memory.";
const char* const conversionErrorText = "Image file conversion error.";
const char* const openFailurePrefix = "Failed to open DIB file ";
const char* const openFailureSuffix = ".\n";
const size_t openFailureTextBytes = 512;

// What we are willing to allocate for one picture: a side of at most
// maxSide pixels, an output block of at most maxPixelBlockBytes.
// A fuzzing build may lower the block bound so that huge pictures do not
// slow the search down.
const uint64_t maxSide = 16384;
#ifdef VELKARIN_BMP_FUZZ_MAX_PIXEL_BLOCK_BYTES
const uint64_t maxPixelBlockBytes = VELKARIN_BMP_FUZZ_MAX_PIXEL_BLOCK_BYTES;
#else
const uint64_t maxPixelBlockBytes = uint64_t(256) << 20;
#endif

// The file's layout: an optional file header, then one of two bitmap headers,
// optional bit-field masks, the colour table and the pixel array.
const size_t fileHeaderBytes = 14;
const size_t pixelOffsetField = 10;
const size_t headerSizeFieldBytes = 4;
const uint32_t coreHeaderBytes = 12;
const uint32_t infoHeaderBytes = 40;
const size_t bitFieldMaskBytes = 12;
const size_t coreEntryBytes = 3;
const size_t infoEntryBytes = 4;
const size_t colourCountMask = 0xFFFF;

// Compression codes of the info header.
const uint32_t compressionNone = 0;
const uint32_t compressionRle8 = 1;
const uint32_t compressionRle4 = 2;
const uint32_t compressionBitFields = 3;

// Second bytes of a run-length escape (a first byte of 0); larger values
// start a literal run of that many pixels.
const uint8_t rleEndOfLine = 0;
const uint8_t rleEndOfBitmap = 1;
const uint8_t rleDelta = 2;

// Where each channel lies in a 16- or 32-bit pixel, and its full-scale value.
struct ChannelMask {
    uint32_t mask;
    unsigned shift;
    uint64_t fullScale;
};

// The parts of a file that decoding needs, all checked against the file.
struct BmpLayout {
    uint32_t width;
    uint32_t rows;
    bool topDown;
    unsigned bitsPerPixel;
    uint32_t compression;
    const uint8_t* palette;
    size_t paletteEntries;  // entries an index may use: in the table, in the file
    size_t paletteEntryBytes;
    ChannelMask channels[3];  // red, green, blue
    const uint8_t* pixelData;
    size_t pixelDataBytes;  // from the pixel offset to the end of the file
    size_t rowStride;       // uncompressed rows, padded to 4 bytes
};

uint16_t ReadU16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

uint32_t ReadU32(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

void Report(const char* text) { MessageBoxA(GetFocus(), text, errorCaption, MB_OK); }

// The path is cut short rather than the buffer overrun, keeping the ending.
void ReportOpenFailure(const char* path) {
    char text[openFailureTextBytes];
    int pathRoom = int(sizeof text - strlen(openFailurePrefix) - strlen(openFailureSuffix) - 1);
    snprintf(text, sizeof text, "%s%.*s%s", openFailurePrefix, pathRoom, path, openFailureSuffix);
    Report(text);
}

// A colour table holds as many entries as the depth can index, unless the
// info header's colours-used field says otherwise.
size_t DefaultPaletteEntries(unsigned bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

bool IsSupportedFormat(unsigned bitsPerPixel, uint32_t compression) {
    switch (compression) {
    case compressionNone:
        return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
               bitsPerPixel == 24 || bitsPerPixel == 32;
    case compressionRle8: return bitsPerPixel == 8;
    case compressionRle4: return bitsPerPixel == 4;
    case compressionBitFields: return bitsPerPixel == 16 || bitsPerPixel == 32;
    default: return false;
    }
}

bool IsRunLength(uint32_t compression) { return compression == compressionRle8 || compression == compressionRle4; }

// Only a single run of set bits can be scaled to a channel; an empty mask
// gives a channel that is always 0.
bool MakeChannelMask(uint32_t mask, ChannelMask* channel) {
    channel->mask = mask;
    channel->shift = 0;
    channel->fullScale = 0;
    if (mask == 0) return true;
    while (((mask >> channel->shift) & 1) == 0) channel->shift++;
    uint64_t run = uint64_t(mask) >> channel->shift;
    if ((run & (run + 1)) != 0) return false;
    channel->fullScale = run;
    return true;
}

// Scales a channel linearly so that its full-scale value becomes 255.
uint8_t ChannelValue(uint32_t pixel, const ChannelMask& channel) {
    if (channel.fullScale == 0) return 0;
    uint64_t value = (pixel & channel.mask) >> channel.shift;
    return uint8_t((value * 255 + channel.fullScale / 2) / channel.fullScale);
}

// Indices past the colour table come out black: nothing outside it is read.
void PutPaletteColour(const BmpLayout& layout, size_t index, uint8_t* rgb) {
    if (index >= layout.paletteEntries) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    const uint8_t* entry = layout.palette + index * layout.paletteEntryBytes;
    rgb[0] = entry[2];
    rgb[1] = entry[1];
    rgb[2] = entry[0];
}

// What the headers say before anything is checked against the picture.
struct BmpHeaders {
    bool hasFileHeader;
    size_t headerStart;  // where the bitmap header begins
    uint32_t headerBytes;
    bool isCore;
    int64_t width;
    int64_t height;
    uint32_t coloursUsed;
};

// Finds the bitmap header and reads its fields; returns the report text of
// the first fault found, or null.
const char* ReadHeaders(const uint8_t* bytes, size_t byteCount, BmpHeaders* headers, BmpLayout* layout) {
    // A "BM" file header says where the pixel array starts; a bare bitmap
    // header has it right behind its colour table.
    headers->hasFileHeader = byteCount >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    headers->headerStart = headers->hasFileHeader ? fileHeaderBytes : 0;
    if (byteCount < headers->headerStart + headerSizeFieldBytes) return unknownFormatText;
    headers->headerBytes = ReadU32(bytes + headers->headerStart);
    if (headers->headerBytes != coreHeaderBytes && headers->headerBytes != infoHeaderBytes) return unknownFormatText;
    if (byteCount - headers->headerStart < headers->headerBytes) return conversionErrorText;
    const uint8_t* header = bytes + headers->headerStart;
    headers->isCore = headers->headerBytes == coreHeaderBytes;

    // The core header's sides are unsigned 16-bit; the info header's are
    // signed, a negative height meaning rows stored top row first.
    layout->compression = compressionNone;
    headers->coloursUsed = 0;
    if (headers->isCore) {
        headers->width = ReadU16(header + 4);
        headers->height = ReadU16(header + 6);
        layout->bitsPerPixel = ReadU16(header + 10);
    } else {
        headers->width = int32_t(ReadU32(header + 4));
        headers->height = int32_t(ReadU32(header + 8));
        layout->bitsPerPixel = ReadU16(header + 14);
        layout->compression = ReadU32(header + 16);
        headers->coloursUsed = ReadU32(header + 32);
    }
    return nullptr;
}

// Checks the picture's sides and format against what can be decoded.
const char* CheckPicture(const BmpHeaders& headers, BmpLayout* layout) {
    // A picture without pixels cannot become a texture; one too large to
    // hold is refused before anything is allocated for it.
    int64_t width = headers.width;
    int64_t height = headers.height;
    if (width <= 0 || height == 0) return conversionErrorText;
    uint64_t rows = uint64_t(height < 0 ? -height : height);
    if (uint64_t(width) > maxSide || rows > maxSide || uint64_t(width) * rows * 3 > maxPixelBlockBytes)
        return outOfMemoryText;
    layout->width = uint32_t(width);
    layout->rows = uint32_t(rows);
    layout->topDown = height < 0;

    // Run-length data is defined only bottom-up.
    if (!IsSupportedFormat(layout->bitsPerPixel, layout->compression)) return conversionErrorText;
    if (IsRunLength(layout->compression) && layout->topDown) return conversionErrorText;
    return nullptr;
}

// Reads the channel masks of 16- and 32-bit pixels; tableStart moves past
// masks stored in the file.
const char* ReadChannelMasks(const uint8_t* bytes, size_t byteCount, size_t* tableStart, BmpLayout* layout) {
    // Bit-field masks follow the info header; without them 16 bits are
    // 5-5-5 and 32 bits are blue, green, red, unused.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (layout->bitsPerPixel == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (layout->compression == compressionBitFields) {
        if (byteCount - *tableStart < bitFieldMaskBytes) return conversionErrorText;
        for (int channel = 0; channel < 3; channel++) masks[channel] = ReadU32(bytes + *tableStart + 4 * channel);
        *tableStart += bitFieldMaskBytes;
    }
    for (int channel = 0; channel < 3; channel++)
        if (!MakeChannelMask(masks[channel], &layout->channels[channel])) return conversionErrorText;
    return nullptr;
}

// Finds the colour table, from tableStart, and the pixel array behind it.
const char* ReadColourTable(const uint8_t* bytes, size_t byteCount, const BmpHeaders& headers, size_t tableStart,
                            BmpLayout* layout) {
    // The colour table's length: colours-used when given, else by depth;
    // only the count's low 16 bits are used.
    size_t declaredEntries =
        headers.isCore || headers.coloursUsed == 0 ? DefaultPaletteEntries(layout->bitsPerPixel) : headers.coloursUsed;
    declaredEntries &= colourCountMask;
    layout->paletteEntryBytes = headers.isCore ? coreEntryBytes : infoEntryBytes;

    // With a file header the table ends at the pixel offset at the latest;
    // without one the pixel array lies behind the whole declared table.
    size_t pixelOffset;
    if (headers.hasFileHeader) {
        pixelOffset = ReadU32(bytes + pixelOffsetField);
        if (pixelOffset < tableStart || pixelOffset > byteCount) return conversionErrorText;
    } else {
        if ((byteCount - tableStart) / layout->paletteEntryBytes < declaredEntries) return conversionErrorText;
        pixelOffset = tableStart + declaredEntries * layout->paletteEntryBytes;
    }
    size_t entriesInFile = (pixelOffset - tableStart) / layout->paletteEntryBytes;
    size_t entries = declaredEntries < entriesInFile ? declaredEntries : entriesInFile;
    size_t indexable = DefaultPaletteEntries(layout->bitsPerPixel);
    layout->palette = bytes + tableStart;
    layout->paletteEntries = entries < indexable ? entries : indexable;
    layout->pixelData = bytes + pixelOffset;
    layout->pixelDataBytes = byteCount - pixelOffset;
    return nullptr;
}

// Uncompressed rows must all be there; the last may lack its padding.
const char* CheckRows(BmpLayout* layout) {
    uint64_t rowBits = uint64_t(layout->width) * layout->bitsPerPixel;
    layout->rowStride = size_t((rowBits + 31) / 32 * 4);
    if (IsRunLength(layout->compression)) return nullptr;
    uint64_t needed = uint64_t(layout->rowStride) * (layout->rows - 1) + (rowBits + 7) / 8;
    return layout->pixelDataBytes < needed ? conversionErrorText : nullptr;
}

// Finds and checks every part of the file; returns the report text of the
// first fault found, or null when the layout can be decoded.
const char* ReadLayout(const uint8_t* bytes, size_t byteCount, BmpLayout* layout) {
    BmpHeaders headers;
    if (const char* failure = ReadHeaders(bytes, byteCount, &headers, layout)) return failure;
    if (const char* failure = CheckPicture(headers, layout)) return failure;
    size_t tableStart = headers.headerStart + headers.headerBytes;
    if (const char* failure = ReadChannelMasks(bytes, byteCount, &tableStart, layout)) return failure;
    if (const char* failure = ReadColourTable(bytes, byteCount, headers, tableStart, layout)) return failure;
    return CheckRows(layout);
}

// Converts uncompressed rows, turning top-down files upright.
void DecodeRows(const BmpLayout& layout, uint8_t* pixels) {
    size_t outputRowBytes = size_t(layout.width) * 3;
    for (uint32_t fileRow = 0; fileRow < layout.rows; fileRow++) {
        uint32_t pictureRow = layout.topDown ? layout.rows - 1 - fileRow : fileRow;
        const uint8_t* source = layout.pixelData + size_t(fileRow) * layout.rowStride;
        uint8_t* rgb = pixels + size_t(pictureRow) * outputRowBytes;
        for (uint32_t x = 0; x < layout.width; x++, rgb += 3) {
            switch (layout.bitsPerPixel) {
            case 1: PutPaletteColour(layout, (source[x / 8] >> (7 - x % 8)) & 1, rgb); break;
            case 4: PutPaletteColour(layout, (source[x / 2] >> (x % 2 ? 0 : 4)) & 0xF, rgb); break;
            case 8: PutPaletteColour(layout, source[x], rgb); break;
            case 24:
                rgb[0] = source[3 * x + 2];
                rgb[1] = source[3 * x + 1];
                rgb[2] = source[3 * x];
                break;
            default: {
                uint32_t value = layout.bitsPerPixel == 16 ? ReadU16(source + 2 * x) : ReadU32(source + 4 * x);
                for (int channel = 0; channel < 3; channel++)
                    rgb[channel] = ChannelValue(value, layout.channels[channel]);
                break;
            }
            }
        }
    }
}

// Pixels a run-length file never sets stay black; pixels it puts outside
// the picture are dropped.
void PutRunLengthPixel(const BmpLayout& layout, uint64_t x, uint64_t y, size_t index, uint8_t* pixels) {
    if (x >= layout.width || y >= layout.rows) return;
    PutPaletteColour(layout, index, pixels + (size_t(y) * layout.width + size_t(x)) * 3);
}

// The position moves by at most a picture's side past its edge, so it never
// overflows however long the data.
uint64_t ClampedAdvance(uint64_t position, uint64_t step, uint64_t side) {
    position += step;
    return position > side ? side : position;
}

// Decodes RLE8 or RLE4 data up to its end-of-bitmap escape; data that ends
// before it, or in the middle of a record, is cut short.
const char* DecodeRunLength(const BmpLayout& layout, uint8_t* pixels) {
    bool fourBit = layout.compression == compressionRle4;
    const uint8_t* data = layout.pixelData;
    size_t dataBytes = layout.pixelDataBytes;
    size_t at = 0;
    uint64_t x = 0;
    uint64_t y = 0;
    for (;;) {
        if (dataBytes - at < 2) return conversionErrorText;
        uint8_t count = data[at];
        uint8_t value = data[at + 1];
        at += 2;

        // An encoded run repeats one index (RLE4: two, alternating).
        if (count > 0) {
            for (unsigned i = 0; i < count && x + i < layout.width; i++) {
                size_t index = fourBit ? (i % 2 ? value & 0xF : value >> 4) : value;
                PutRunLengthPixel(layout, x + i, y, index, pixels);
            }
            x = ClampedAdvance(x, count, layout.width);
            continue;
        }

        switch (value) {
        case rleEndOfLine:
            x = 0;
            y = ClampedAdvance(y, 1, layout.rows);
            break;
        case rleEndOfBitmap: return nullptr;
        case rleDelta:
            if (dataBytes - at < 2) return conversionErrorText;
            x = ClampedAdvance(x, data[at], layout.width);
            y = ClampedAdvance(y, data[at + 1], layout.rows);
            at += 2;
            break;
        default: {
            // A literal run of value indices, padded to a 16-bit boundary.
            size_t literalBytes = fourBit ? (value + 1) / 2 : value;
            size_t paddedBytes = (literalBytes + 1) & ~size_t(1);
            if (dataBytes - at < paddedBytes) return conversionErrorText;
            for (unsigned i = 0; i < value && x + i < layout.width; i++) {
                const uint8_t* source = data + at;
                size_t index = fourBit ? (i % 2 ? source[i / 2] & 0xF : source[i / 2] >> 4) : source[i];
                PutRunLengthPixel(layout, x + i, y, index, pixels);
            }
            x = ClampedAdvance(x, value, layout.width);
            at += paddedBytes;
            break;
        }
        }
    }
}

// One decoding of a file's bytes: the picture, or the report text of the
// first fault found, and what has been allocated for it so far, so that a read
// cut off midway (the file shrank under a mapped read) leaves nothing behind.
struct Decoding {
    const uint8_t* bytes;
    size_t byteCount;
    RgbImage* image;  // the record once allocated, its pixels null until they are
    const char* failure;
};

// Each block is noted before a read of the file's bytes follows it: a read cut
// off jumps out of this function, past what the compiler would otherwise have
// kept in registers.
void Decode(Decoding* decoding) {
    BmpLayout layout;
    decoding->failure = ReadLayout(decoding->bytes, decoding->byteCount, &layout);
    if (decoding->failure) return;

    RgbImage* image = static_cast<RgbImage*>(malloc(sizeof(RgbImage)));
    if (!image) {
        decoding->failure = outOfMemoryText;
        return;
    }
    size_t pixelBytes = size_t(layout.width) * layout.rows * 3;
    image->width = int32_t(layout.width);
    image->height = int32_t(layout.rows);
    image->pixels = nullptr;
    decoding->image = image;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    image->pixels = static_cast<uint8_t*>(malloc(pixelBytes));
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!image->pixels) {
        decoding->failure = outOfMemoryText;
        return;
    }

    if (IsRunLength(layout.compression)) {
        memset(image->pixels, 0, pixelBytes);
        decoding->failure = DecodeRunLength(layout, image->pixels);
    } else {
        DecodeRows(layout, image->pixels);
    }
}

void DecodeThrough(void* decoding) { Decode(static_cast<Decoding*>(decoding)); }

// The picture, or null once the failure is reported and every block released.
RgbImage* Finish(const Decoding& decoding) {
    if (!decoding.failure) return decoding.image;
    if (decoding.image) {
        free(decoding.image->pixels);
        free(decoding.image);
    }
    Report(decoding.failure);
    return nullptr;
}

}  // namespace

RgbImage* DecodeBmpImage(const uint8_t* bytes, size_t byteCount) {
    Decoding decoding = {bytes, byteCount, nullptr, nullptr};
    Decode(&decoding);
    return Finish(decoding);
}

RgbImage* LoadBmpImage(const char* path) {
    if (!path) {
        ReportOpenFailure("");
        return nullptr;
    }
    // A file that cannot be opened or mapped, an empty one among them, is an open failure.
    MappedFile mapped;
    if (!MapPictureFile(path, &mapped)) {
        ReportOpenFailure(path);
        return nullptr;
    }
    // A file cut short while it is read is what a file that was short from the
    // start is: its data ends before the picture does.
    Decoding decoding = {mapped.bytes, mapped.byteCount, nullptr, nullptr};
    if (!ReadMappedPictureFile(mapped, DecodeThrough, &decoding)) decoding.failure = conversionErrorText;
    UnmapPictureFile(mapped);
    return Finish(decoding);
}
