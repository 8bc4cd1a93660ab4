// shell/entry.cpp -- the entry point: the start question, the message and frame loop
#include "shell/shell.h"

#include "render/render.h"
#include "shared/keys.h"
#include "shared/screen.h"

bool fullscreen = true;

namespace {

// Every render window the program opens has these parameters.
const char windowTitle[] = "Velkarin";
const int colourDepth = 16;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    MSG message = {};
    bool quit = false;
    int exitCode = 0;

    instanceHandle = instance;

    if (MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                    MB_YESNO | MB_ICONQUESTION) == IDNO)
        fullscreen = false;

    if (!CreateRenderWindow(windowTitle, windowWidth, windowHeight, colourDepth, fullscreen)) return 0;

    for (;;) {
        // Every waiting message is handled before the next frame.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                exitCode = int(message.wParam);
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }

        // The queue is empty: one idle step, never waiting.
        if (windowActive) DrawFrame();

        if (keys[quitKey])
            quit = true;
        else
            SwapBuffers(deviceContext);

        // F1 switches mode by a full tear-down and creation, even when Escape
        // has just asked to quit; the cleared entry makes it one switch per press.
        if (keys[switchModeKey]) {
            keys[switchModeKey] = false;
            DestroyRenderWindow();
            fullscreen = !fullscreen;
            if (!CreateRenderWindow(windowTitle, windowWidth, windowHeight, colourDepth, fullscreen)) return 0;
        }

        if (quit) break;
    }

    // A quit by Escape is a normal end too: its exit code is 0, not the code
    // of whatever key message came last.
    DestroyRenderWindow();
    return exitCode;
}
