// render/context_lifetime.cpp -- the start-up sequence of a new rendering context, and its end
#include "render/render.h"

#include "motion/motion.h"
#include "overlay/overlay.h"
#include "shared/scene.h"
#include "shared/screen.h"

bool StartScene(void) {
    if (!InitRenderer()) return false;
    // The glyph lists bind the font texture that InitRenderer loaded.
    BuildGlyphLists();
    StartFrameTimer(frameTimer);
    // The camera reads the hidden pointer's motion from its home.
    ShowCursor(FALSE);
    SetCursorPos(pointerHomeX, pointerHomeY);
    cubeList = BuildCubeList(cubeList);
    return true;
}

void EndScene(void) {
    // The lists go while their context, if any, is still current.
    DeleteGlyphLists();
    ShowCursor(TRUE);
}
