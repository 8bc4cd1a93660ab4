// platform/scripted/journal.cpp -- the journal, failure injection and reset of the scripted platform
#include "platform/scripted/scripted_state.h"

#include <map>

// Records platform calls in order and decides which are to fail. A scripted call asks
// ScriptedCallFails, words its result with ScriptedOutcome and stores the line through
// ScriptedNote.
std::vector<std::string> scriptedJournal;

namespace {

struct FailureRule {
    int succeedFirst;
    int failCount;  // -1: every call after the successes
    int calls;
};

std::map<std::string, FailureRule> failureRules;

}  // namespace

std::vector<std::string> ScriptedJournalOf(std::initializer_list<const char*> operations) {
    std::vector<std::string> lines;
    for (const std::string& line : scriptedJournal)
        for (const char* operation : operations) {
            std::string name(operation);
            // A whole operation name: the line is the name or the name and a space.
            if (line.compare(0, name.size(), name) == 0 && (line.size() == name.size() || line[name.size()] == ' ')) {
                lines.push_back(line);
                // Without this break a line would be returned again for a name listed twice.
                break;
            }
        }
    return lines;
}

void ScriptedFail(const char* operation, int succeedFirst, int failCount) {
    // A second call for the same operation replaces its rule and restarts the count.
    failureRules[operation] = FailureRule{succeedFirst, failCount, 0};
}

bool ScriptedCallFails(const char* operation) {
    auto found = failureRules.find(operation);
    if (found == failureRules.end()) return false;
    FailureRule& rule = found->second;
    // Calls made before a rule exists are not counted, so succeedFirst runs from ScriptedFail.
    int call = rule.calls++;
    if (call < rule.succeedFirst) return false;
    // With succeedFirst 2 and failCount 1, calls 0 and 1 succeed, call 2 fails and call 3
    // succeeds.
    return rule.failCount < 0 || call < rule.succeedFirst + rule.failCount;
}

void ScriptedNote(const std::string& line) { scriptedJournal.push_back(line); }

std::string ScriptedOutcome(const std::string& line, bool succeeded) { return succeeded ? line : line + " -> failed"; }

void ScriptedReset(void) {
    scriptedMessageBoxes.clear();
    scriptedAnswers.clear();
    scriptedHasPerformanceCounter = true;
    scriptedPerformanceFrequency = 1000000;
    scriptedPerformanceCounter = 0;
    scriptedMilliseconds = 0;
    ScriptedResetContexts();
    ScriptedResetWindows();
    ScriptedResetDisplay();
    ScriptedResetCursor();
    ScriptedResetMessages();
    ScriptedResetKeyboard();
    // Cleared after the resets above, so lines they might journal do not survive.
    scriptedJournal.clear();
    failureRules.clear();
}
