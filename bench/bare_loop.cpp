// bench/bare_loop.cpp -- the reference: the same GL frame issued straight to SDL, with no layer between
//
// A plain SDL program that draws what Velkarin draws in a steady frame with no
// key held: the same window size, GL attributes and no vertical sync, the same
// GL state, textures of the same sizes from the same files, the 64 cubes from
// one display list, the frame-rate text through 256 glyph lists, and per frame
// the pointer read and put back to the centre as the fly camera does. It keeps
// its own copy of all of it, so nothing of Velkarin's code or layer runs here.
#define SDL_MAIN_HANDLED
#include "bench/frame_meter.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int windowWidth = 800;
const int windowHeight = 600;
// What the Velkarin window asks SDL for.
const int channelBits = 5;
const int depthBits = 16;
const int noVerticalSync = 0;

// Leaves out the per-frame pointer read and re-centring when set to "0", to
// show what those two calls cost.
const char pointerVariable[] = "VELKARIN_BENCH_BARE_POINTER";
const int pointerHomeX = 400;
const int pointerHomeY = 300;
const float degreesPerPixel = 0.1f;

const char* const pictureFiles[2] = {"data/font.bmp", "data/textura.bmp"};
GLuint textures[2];
GLuint cubeModel;
GLuint glyphBase;

float spinAngle;
float cameraPitch;
float cameraYaw;
const float cameraX = 0.0f;
const float cameraY = 0.0f;
const float cameraZ = 7.0f;

// A BMP picture as GL takes it: red, green, blue bytes, bottom row first.
bool LoadPicture(const char* path, GLuint* texture) {
    SDL_Surface* loaded = SDL_LoadBMP(path);
    if (loaded == nullptr) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr) return false;
    int rowBytes = rgb->w * 3;
    std::vector<unsigned char> pixels((size_t)rowBytes * rgb->h);
    for (int row = 0; row < rgb->h; ++row)
        std::memcpy(&pixels[(size_t)row * rowBytes],
                    (const unsigned char*)rgb->pixels + (size_t)(rgb->h - 1 - row) * rgb->pitch, rowBytes);
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, rgb->w, rgb->h, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    SDL_FreeSurface(rgb);
    return true;
}

void SetProjection() {
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, (double)windowWidth / windowHeight, (double)0.1f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SetSceneState() {
    const GLfloat ambient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightPosition[] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat material[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat fog[] = {0.5f, 0.5f, 0.5f, 1.0f};
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHT0);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, material);
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogfv(GL_FOG_COLOR, fog);
    glFogf(GL_FOG_DENSITY, 0.1f);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, 1.0f);
    glFogf(GL_FOG_END, 30.0f);
    glEnable(GL_FOG);
}

// 256 glyphs of a 16 x 16 cell font texture, each a 16-unit square and an 11-unit advance.
void BuildGlyphs() {
    glyphBase = glGenLists(256);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    for (int glyph = 0; glyph < 256; ++glyph) {
        float left = (float)(glyph % 16) / 16;
        float right = left + 1.0f / 16;
        float top = 1.0f - (float)(glyph / 16) / 16;
        float bottom = top - 1.0f / 16;
        glNewList(glyphBase + glyph, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(left, bottom);
        glVertex2i(0, 0);
        glTexCoord2f(right, bottom);
        glVertex2i(16, 0);
        glTexCoord2f(right, top);
        glVertex2i(16, 16);
        glTexCoord2f(left, top);
        glVertex2i(0, 16);
        glEnd();
        glTranslatef(11.0f, 0.0f, 0.0f);
        glEndList();
    }
}

// The textured cube of edge 2 with corner normals, six faces of four vertices.
void BuildCube() {
    struct Corner {
        float s, t, x, y, z;
    };
    const Corner corners[24] = {
        {0, 0, -1, -1, 1},  {1, 0, 1, -1, 1},  {1, 1, 1, 1, 1},    {0, 1, -1, 1, 1},  {1, 0, -1, -1, -1},
        {1, 1, -1, 1, -1},  {0, 1, 1, 1, -1},  {0, 0, 1, -1, -1},  {0, 1, -1, 1, -1}, {0, 0, -1, 1, 1},
        {1, 0, 1, 1, 1},    {1, 1, 1, 1, -1},  {1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1},
        {1, 0, -1, -1, 1},  {1, 0, 1, -1, -1}, {1, 1, 1, 1, -1},   {0, 1, 1, 1, 1},   {0, 0, 1, -1, 1},
        {0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1},   {0, 1, -1, 1, -1},
    };
    const float normalLength = 0.577f;
    cubeModel = glGenLists(1);
    glNewList(cubeModel, GL_COMPILE);
    glBegin(GL_QUADS);
    for (const Corner& corner : corners) {
        glNormal3f(normalLength * corner.x, normalLength * corner.y, normalLength * corner.z);
        glTexCoord2f(corner.s, corner.t);
        glVertex3f(corner.x, corner.y, corner.z);
    }
    glEnd();
    glEndList();
}

void PrintLine(int column, int row, const char* text) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef((float)(11 * column), (float)(584 - 16 * row), 0.0f);
    glListBase(glyphBase - 32);
    glCallLists((GLsizei)std::strlen(text), GL_BYTE, text);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// The view: the pointer's offset from the centre turns the camera, and the
// pointer goes back to the centre.
void LoadView(bool readPointer) {
    glLoadIdentity();
    if (readPointer) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        SDL_WarpMouseGlobal(pointerHomeX, pointerHomeY);
        cameraYaw += (x - pointerHomeX) * degreesPerPixel;
        cameraPitch += (y - pointerHomeY) * degreesPerPixel;
    }
    glRotatef(cameraPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(cameraYaw, 0.0f, 1.0f, 0.0f);
    glTranslatef(-cameraX, -cameraY, -cameraZ);
}

void DrawScene(bool readPointer, Uint64* lastCounter, double secondsPerTick) {
    LoadView(readPointer);
    glEnable(GL_LIGHTING);
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glEnable(GL_FOG);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glPushMatrix();
    for (float z = -32.0f; z < 0.0f; z += 4.0f)
        for (float y = -2.0f; y < 6.0f; y += 4.0f)
            for (float x = -6.0f; x < 10.0f; x += 4.0f) {
                glPopMatrix();
                glPushMatrix();
                glTranslatef(x, y, z);
                glRotatef(spinAngle, 0.0f, 1.0f, 0.0f);
                glCallList(cubeModel);
            }
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);

    Uint64 counter = SDL_GetPerformanceCounter();
    float rate = (float)(1.0 / ((counter - *lastCounter) * secondsPerTick));
    *lastCounter = counter;
    char rateText[20];
    std::snprintf(rateText, sizeof rateText, "%.4g", rate);
    PrintLine(0, 0, rateText);

    spinAngle += 0.2f;
    if (spinAngle >= 360.0f) spinAngle -= 360.0f;
}

}  // namespace

int main() {
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "velkarin_bench_bare: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Velkarin bare loop", 0, 0, windowWidth, windowHeight, SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        std::fprintf(stderr, "velkarin_bench_bare: SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0) {
        std::fprintf(stderr, "velkarin_bench_bare: no GL context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(noVerticalSync);

    SetProjection();
    for (int index = 0; index < 2; ++index)
        if (!LoadPicture(pictureFiles[index], &textures[index])) {
            std::fprintf(stderr, "velkarin_bench_bare: cannot read %s: %s\n", pictureFiles[index], SDL_GetError());
            return 1;
        }
    SetSceneState();
    BuildGlyphs();
    Uint64 lastCounter = SDL_GetPerformanceCounter();
    double secondsPerTick = 1.0 / (double)SDL_GetPerformanceFrequency();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_WarpMouseGlobal(pointerHomeX, pointerHomeY);
    BuildCube();

    const char* pointerSetting = std::getenv(pointerVariable);
    bool readPointer = pointerSetting == nullptr || std::strcmp(pointerSetting, "0") != 0;

    bool running = true;
    while (running) {
        // One pump per frame, as with an empty queue.
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        DrawScene(readPointer, &lastCounter, secondsPerTick);
        SDL_GL_SwapWindow(window);
        if (NoteFramePresented()) running = false;
    }

    std::printf("velkarin-bench-renderer %s | %s\n", (const char*)glGetString(GL_RENDERER),
                (const char*)glGetString(GL_VERSION));
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
