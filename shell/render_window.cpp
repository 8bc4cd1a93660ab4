// shell/render_window.cpp -- creates and tears down the render window, its display mode and GL context
#include "shell/shell.h"

#include "render/render.h"

HINSTANCE instanceHandle;
HWND windowHandle;
HDC deviceContext;
HGLRC renderContext;
PIXELFORMATDESCRIPTOR pixelFormat;

namespace {

const char windowClassName[] = "OpenGL";

// The depth buffer every render window asks for.
const BYTE depthBufferBits = 16;

// Captions and texts of the reports. Windows-1250: 0xE1 is a-acute.
const char creationCaption[] = "ERROR";
const char displayModeCaption[] = "Chyba pri inicializacii grafickeho rezimu";

struct DisplayChangeExplanation {
    LONG result;
    const char* text;
};

// The mode-change results a user is told about; any other gets no explanation.
const DisplayChangeExplanation displayChangeExplanations[] = {
    {DISP_CHANGE_RESTART, "The computer must be restarted in order for the graphics mode to work."},
    {DISP_CHANGE_FAILED, "The display driver failed the specified graphics mode."},
    {DISP_CHANGE_BADMODE, "The graphics mode is not supported."},
    {DISP_CHANGE_BADFLAGS, "An invalid set of flags was passed in."},
};

void ReportCreationFailure(const char* text) { MessageBoxA(nullptr, text, creationCaption, MB_OK | MB_ICONWARNING); }

void ReportTearDownFailure(const char* text) {
    MessageBoxA(nullptr, text, creationCaption, MB_OK | MB_ICONINFORMATION);
}

// From the window on, a failed creation releases what it has before it reports.
bool FailCreation(const char* text) {
    DestroyRenderWindow();
    ReportCreationFailure(text);
    return false;
}

void FillPixelFormat(int bits) {
    pixelFormat = PIXELFORMATDESCRIPTOR{};
    pixelFormat.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormat.nVersion = 1;
    pixelFormat.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormat.iPixelType = PFD_TYPE_RGBA;
    pixelFormat.cColorBits = BYTE(bits);
    pixelFormat.cDepthBits = depthBufferBits;
    pixelFormat.iLayerType = PFD_MAIN_PLANE;
}

// Asks for the fullscreen mode; on refusal explains it and asks whether to go
// on in a window. False when the user declines (already told).
bool EnterFullscreenMode(int width, int height, int bits) {
    DEVMODEA displayMode = {};
    displayMode.dmSize = sizeof(DEVMODEA);
    displayMode.dmPelsWidth = DWORD(width);
    displayMode.dmPelsHeight = DWORD(height);
    displayMode.dmBitsPerPel = DWORD(bits);
    displayMode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;

    LONG result = ChangeDisplaySettingsA(&displayMode, CDS_FULLSCREEN);
    if (result == DISP_CHANGE_SUCCESSFUL) return true;

    for (const DisplayChangeExplanation& explanation : displayChangeExplanations)
        if (explanation.result == result)
            MessageBoxA(nullptr, explanation.text, displayModeCaption, MB_OK | MB_ICONERROR);

    if (MessageBoxA(nullptr, "Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?", "Chyba",
                    MB_YESNO | MB_ICONWARNING) == IDYES) {
        fullscreen = false;
        return true;
    }
    MessageBoxA(nullptr, "Program se uzavrie.", creationCaption, MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace

bool CreateRenderWindow(const char* title, int width, int height, int bits, bool fullscreenRequest) {
    RECT windowRect = {0, 0, width, height};
    fullscreen = fullscreenRequest;

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instanceHandle;
    windowClass.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = windowClassName;
    if (!RegisterClassExA(&windowClass)) {
        ReportCreationFailure("Chyba pri registracii triedy okna.");
        return false;
    }

    if (fullscreen && !EnterFullscreenMode(width, height, bits)) return false;

    DWORD style;
    DWORD extendedStyle;
    if (fullscreen) {
        extendedStyle = WS_EX_APPWINDOW;
        style = WS_POPUP;
    } else {
        extendedStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        style = WS_OVERLAPPEDWINDOW;
    }

    // The client area gets the requested size; the frame comes around it.
    AdjustWindowRectEx(&windowRect, style, FALSE, extendedStyle);

    windowHandle = CreateWindowExA(extendedStyle, windowClassName, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                   0, windowRect.right - windowRect.left, windowRect.bottom - windowRect.top, nullptr,
                                   nullptr, instanceHandle, nullptr);
    if (!windowHandle) return FailCreation("Chyba pri tvorbe okna.");

    // The request of the first creation serves every later one; an unfilled
    // request still has the zero size it started with.
    if (pixelFormat.nSize == 0) FillPixelFormat(bits);

    deviceContext = GetDC(windowHandle);
    if (!deviceContext) return FailCreation("Nejde vytvorit GL Device Context.");

    int formatIndex = ChoosePixelFormat(deviceContext, &pixelFormat);
    if (!formatIndex) return FailCreation("Nejde n\xE1jst PixelFormat.");

    if (!SetPixelFormat(deviceContext, formatIndex, &pixelFormat)) return FailCreation("Nejde nastavit PixelFormat.");

    renderContext = wglCreateContext(deviceContext);
    if (!renderContext) return FailCreation("Nejde vytvorit GL Rendering Context.");

    if (!wglMakeCurrent(deviceContext, renderContext)) return FailCreation("Nejde aktivovat GL Rendering Context.");

    ShowWindow(windowHandle, SW_SHOW);
    SetForegroundWindow(windowHandle);
    SetFocus(windowHandle);

    // A size message may have come before the context existed: set the viewport now.
    if (fullscreen) {
        ResizeViewport(width, height);
    } else {
        RECT clientRect;
        GetClientRect(windowHandle, &clientRect);
        ResizeViewport(clientRect.right, clientRect.bottom);
    }

    if (!StartScene())
        return FailCreation(
            "Chyba pri inicializ\xE1"
            "cii.");
    return true;
}

void DestroyRenderWindow(void) {
    EndScene();

    if (fullscreen) ChangeDisplaySettingsA(nullptr, 0);

    // Each release is reported on its own and the tear-down goes on.
    if (renderContext) {
        if (!wglMakeCurrent(nullptr, nullptr)) ReportTearDownFailure("DC a RC chyba.");
        if (!wglDeleteContext(renderContext)) ReportTearDownFailure("Chyba: Delete Rendering Context.");
        renderContext = nullptr;
    }

    if (deviceContext) {
        if (!ReleaseDC(windowHandle, deviceContext)) ReportTearDownFailure("Chyba: Uvolnenia Device Context.");
        deviceContext = nullptr;
    }

    if (windowHandle) {
        if (!DestroyWindow(windowHandle)) ReportTearDownFailure("Chyba: hWnd.");
        windowHandle = nullptr;
    }

    if (!UnregisterClassA(windowClassName, instanceHandle)) {
        ReportTearDownFailure("Nejde odregistrovat okno.");
        instanceHandle = nullptr;
    }
}
