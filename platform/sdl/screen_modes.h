// platform/sdl/screen_modes.h -- the X screen's mode through RandR: read, shown again, and the user's own kept on the root window
#pragma once

// Xlib's connection, declared as Xlib does, so that this header brings in none of Xlib's macros.
typedef struct _XDisplay Display;

// A mode of the screen as RandR shows it: the output and CRTC that show it,
// the mode, and the screen's size in pixels and millimetres for that mode.
struct ScreenMode {
    unsigned long output;
    unsigned long crtc;
    unsigned long mode;
    int width;
    int height;
    int widthMm;
    int heightMm;
};

// The mode the screen's main output (the primary one, else the first that
// shows anything) shows now, asked of the server; false without RandR or
// when no output shows a mode.
bool ReadScreenMode(Display* display, ScreenMode* mode);

// Shows mode again on its output, the screen taking its size, unless it is
// shown already; false, with nothing changed, when the output does not offer
// the mode, the CRTC cannot drive the output or the size cannot hold the mode,
// and false when the server refuses, with the screen and the CRTC put back as
// they were (never left dark). X errors are absorbed.
bool ShowScreenMode(Display* display, const ScreenMode& mode);

// The user's own mode as kept on the root window by the fullscreen program
// that changed it, and the size of the mode that program set; false when no
// program keeps one, or the record names no mode the server could show as it
// says (ShowScreenMode's checks).
bool ReadKeptUsersMode(Display* display, ScreenMode* user, int* setWidth, int* setHeight);
// Keeps user on the root window as the user's own mode while a mode of
// setWidth x setHeight is in force.
void KeepUsersMode(Display* display, const ScreenMode& user, int setWidth, int setHeight);
// Takes the kept mode away again, once the user's mode is shown.
void ForgetUsersMode(Display* display);
