// overlay/texts.cpp -- the texts drawn over the scene: the frame-rate line and the help screen
#include "overlay/overlay.h"

#include "platform/win32.h"
#include "shared/keys.h"
#include "shared/scene.h"

namespace {

const int shownDigits = 4;

struct Colour {
    float red, green, blue;
};
const Colour white = {1.0f, 1.0f, 1.0f};
const Colour creditTint = {0.9f, 0.9f, 1.0f};

struct HelpLine {
    int column;
    int row;
    int set;
    const Colour* colour;
    const char* text;
};

// Headings in set 0, key descriptions in set 1; rows 5 and 15 stay empty.
const HelpLine helpLines[] = {
    {18, 3, 0, &white, "Program: Velkarin"},
    {13, 4, 0, &creditTint, "by the Velkarin authors"},
    {15, 6, 0, &white, "Control keys:"},
    {20, 7, 1, &white, "L - lighting off"},
    {20, 8, 1, &white, "T - texturing off"},
    {20, 9, 1, &white, "F - fog off"},
    {20, 10, 1, &white, "R - reset camera"},
    {20, 11, 1, &white, "H - help"},
    {20, 12, 1, &white, "mouse, button on mouse - moving"},
    {20, 13, 1, &white, "arrow, Page Up,Page Down - moving"},
    {20, 14, 1, &white, "shift - slow moving"},
    {15, 16, 0, &white, "Equation for fog:"},
    {20, 17, 1, &white, "1 - exponencial"},
    {20, 18, 1, &white, "2 - exponencial to power of 2"},
    {20, 19, 1, &white, "3 - linear"},
};

}  // namespace

void DrawOverlayTexts(void) {
    FormatFrameRate(static_cast<double>(framesPerSecond), shownDigits, frameRateText);
    PrintText(0, 0, frameRateText, 0);

    if (!keys[helpScreenKey]) return;

    // The frame is drawn in white; the colour changes only where a line
    // asks for another, and the table ends in white again.
    const Colour* inForce = &white;
    for (const HelpLine& line : helpLines) {
        if (line.colour != inForce) {
            inForce = line.colour;
            glColor3f(inForce->red, inForce->green, inForce->blue);
        }
        PrintText(line.column, line.row, line.text, line.set);
    }
}
