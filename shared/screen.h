// shared/screen.h -- the size of the render window and of the display mode it asks for
#pragma once

// The client area of the render window, and the fullscreen display mode, in pixels.
const int windowWidth = 800;
const int windowHeight = 600;

// Where the hidden pointer rests: the centre of the display mode. The camera
// reads its motion from there and puts it back every frame.
const int pointerHomeX = windowWidth / 2;
const int pointerHomeY = windowHeight / 2;
