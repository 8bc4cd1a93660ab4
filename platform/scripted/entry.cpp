// platform/scripted/entry.cpp -- the program's start on the scripted platform: WinMain called as an entry calls it
#include "platform/scripted/scripted_state.h"

HINSTANCE const scriptedInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));

int ScriptedRunWinMain(void) {
    // As on Windows: the module's instance, no previous instance, an empty
    // command line and the default show command.
    char emptyCommandLine[] = "";
    return WinMain(scriptedInstance, nullptr, emptyCommandLine, SW_SHOW);
}
