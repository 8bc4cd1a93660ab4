// platform/scripted/message_box.cpp -- scripted message boxes, answered from the test's script
#include "platform/scripted/scripted_state.h"

#include <cstdio>

std::vector<ScriptedMessageBox> scriptedMessageBoxes;
std::vector<int> scriptedAnswers;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    int answer;
    if (!scriptedAnswers.empty()) {
        answer = scriptedAnswers.front();
        scriptedAnswers.erase(scriptedAnswers.begin());
    } else {
        answer = (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    char flagText[16];
    snprintf(flagText, sizeof flagText, "0x%x", flags);
    // Whose box it is: no window's, the window that has the keyboard focus, or another one.
    const char* ownerText = !owner ? "no owner" : owner == GetFocus() ? "owner focus" : "owner other";
    ScriptedNote(std::string("MessageBoxA ") + (caption ? caption : "") + " | " + (text ? text : "") + " | " +
                 flagText + " | " + ownerText);
    scriptedMessageBoxes.push_back(
        ScriptedMessageBox{owner != nullptr, text ? text : "", caption ? caption : "", flags, answer});
    return answer;
}
