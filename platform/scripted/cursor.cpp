// platform/scripted/cursor.cpp -- the stock cursor, the scripted cursor's display count and pointer position
#include "platform/scripted/scripted_state.h"

POINT scriptedCursorPos;
int scriptedCursorCount;
long scriptedSetCursorPosCalls;

namespace {

// Any non-null value distinct from the icon's does.
PlatformCursor* const stockCursor = reinterpret_cast<PlatformCursor*>(uintptr_t(0x1002));

}  // namespace

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return stockCursor; }

int ShowCursor(BOOL show) {
    scriptedCursorCount += show ? 1 : -1;
    ScriptedNote("ShowCursor " + std::to_string(show ? 1 : 0) + " -> " + std::to_string(scriptedCursorCount));
    return scriptedCursorCount;
}

BOOL SetCursorPos(int x, int y) {
    scriptedCursorPos = POINT{x, y};
    ++scriptedSetCursorPosCalls;
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    *point = scriptedCursorPos;
    return TRUE;
}

void ScriptedResetCursor(void) {
    scriptedCursorPos = POINT{};
    scriptedCursorCount = 0;
    scriptedSetCursorPosCalls = 0;
}
