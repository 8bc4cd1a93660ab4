// render/textures.cpp -- the font and surface textures made from their BMP picture files
#include "render/render.h"

#include "platform/picture_file.h"
#include "render/bmp_loader.h"
#include "shared/scene.h"

#include <stdlib.h>

GLuint textureNames[2];
const char textureFiles[2][20] = {"data/font.bmp", "data/textura.bmp"};

namespace {

const int textureCount = sizeof textureNames / sizeof textureNames[0];

// "Chyba načítania obrázka." in Windows-1250: č = 0xE8, í = 0xED, á = 0xE1.
const char* const pictureFailedText = "Chyba na\xE8\xEDtania obr\xE1zka.";

// GL's default row alignment, which the loader's tightly packed rows meet
// when the width is a multiple of it, and the one they meet at any width.
const int rowAlignment = 4;
const GLint packedUnpackAlignment = 1;

// Three bytes per pixel, red, green, blue.
const GLint rgbComponents = 3;

// Hands the picture to GL as level 0 of the currently bound texture. Rows of
// a width that is not a multiple of 4 are not 4-byte aligned, so for those
// alone GL is told the rows are packed, and then given back the alignment it
// had; other pictures leave the alignment alone.
void SendPicture(const RgbImage& image) {
    bool rowsPacked = image.width % rowAlignment != 0;
    GLint alignmentFound = 0;
    if (rowsPacked) {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignmentFound);
        glPixelStorei(GL_UNPACK_ALIGNMENT, packedUnpackAlignment);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, rgbComponents, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, image.pixels);
    if (rowsPacked) glPixelStorei(GL_UNPACK_ALIGNMENT, alignmentFound);
}

}  // namespace

RgbImage* LoadBmpImageIfPresent(const char* path) {
    if (!path) return nullptr;

    // A file that cannot be opened is the caller's to report; the loader
    // would report it in its own words. What is not a regular file does not
    // open, as on Windows, and is never waited on or read.
    if (!PictureFileOpens(path)) return nullptr;

    return LoadBmpImage(path);
}

bool LoadTextures(void) {
    bool allMade = true;

    // Every file is tried, so each failing one is reported.
    for (int index = 0; index < textureCount; ++index) {
        RgbImage* image = LoadBmpImageIfPresent(textureFiles[index]);
        if (!image) {
            MessageBoxA(nullptr, pictureFailedText, textureFiles[index], MB_OK | MB_ICONERROR);
            allMade = false;
            continue;
        }

        glGenTextures(1, &textureNames[index]);
        glBindTexture(GL_TEXTURE_2D, textureNames[index]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        SendPicture(*image);

        // GL has its own copy now.
        if (image->pixels) free(image->pixels);
        free(image);
    }
    return allMade;
}
