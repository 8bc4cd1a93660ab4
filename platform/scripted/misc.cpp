// platform/scripted/misc.cpp -- scripted message boxes and clocks
#include "platform/scripted/scripted_state.h"

#include <cstdio>

// Answers message boxes and clock reads from variables instead of a screen or real time.
// MessageBoxA picks an answer, journals the call and then records the box with that answer.
std::vector<ScriptedMessageBox> scriptedMessageBoxes;
std::vector<int> scriptedAnswers;
bool scriptedHasPerformanceCounter = true;
int64_t scriptedPerformanceFrequency = 1000000;
int64_t scriptedPerformanceCounter;
DWORD scriptedMilliseconds;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    int answer;
    if (!scriptedAnswers.empty()) {
        answer = scriptedAnswers.front();
        // An answer serves one box and is not checked against its buttons, so a queued IDYES also
        // answers an OK box.
        scriptedAnswers.erase(scriptedAnswers.begin());
    } else {
        // The mask drops the icon bits: MB_YESNO with MB_ICONQUESTION is 0x24, masked to 4, still
        // a Yes/No box.
        answer = (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    char flagText[16];
    snprintf(flagText, sizeof flagText, "0x%x", flags);
    ScriptedNote(std::string("MessageBoxA ") + (caption ? caption : "") + " | " + (text ? text : "") + " | " +
                 flagText);
    scriptedMessageBoxes.push_back(
        ScriptedMessageBox{owner != nullptr, text ? text : "", caption ? caption : "", flags, answer});
    return answer;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!scriptedHasPerformanceCounter) return FALSE;
    frequency->QuadPart = scriptedPerformanceFrequency;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    counter->QuadPart = scriptedHasPerformanceCounter ? scriptedPerformanceCounter : 0;
    return scriptedHasPerformanceCounter;
}

DWORD timeGetTime(void) { return scriptedMilliseconds; }
