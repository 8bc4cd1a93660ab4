// shared/keys.h -- the key table and every key the program reads, by role
#pragma once

#include "platform/win32.h"

// 256 flags indexed by virtual-key code; the mouse buttons sit at VK_LBUTTON
// and VK_RBUTTON. True from a key-down message until the next key-up.
typedef bool KeyTable[256];

// Written by WindowProc; the readers of switchModeKey and resetCameraKey
// clear their entry after acting on it.
extern KeyTable keys;

// The keys read, by virtual-key code: letters and the main row's digits are
// their characters, the mouse buttons their VK_ codes.

// The main loop.
const int quitKey = VK_ESCAPE;
const int switchModeKey = VK_F1;

// The frame: lighting, texturing and fog off while held, and the fog equation.
const int unlitKey = 'L';
const int untexturedKey = 'T';
const int fogOffKey = 'F';
const int expFogKey = '1';
const int exp2FogKey = '2';
const int linearFogKey = '3';

// The camera.
const int forwardKey = VK_UP;
const int forwardButton = VK_LBUTTON;
const int backKey = VK_DOWN;
const int backButton = VK_RBUTTON;
const int slowKey = VK_SHIFT;
const int lookUpKey = VK_PRIOR;
const int lookDownKey = VK_NEXT;
const int turnLeftKey = VK_LEFT;
const int turnRightKey = VK_RIGHT;
const int resetCameraKey = 'R';

// The overlay: the help screen while held.
const int helpScreenKey = 'H';
