// tests/support/openbox.h -- the openbox window manager on a test's private X server
#pragma once

#include <string>
#include <sys/types.h>

// Starts openbox on display with its default settings, its output in logPath
// when not empty, and waits until it manages the screen (it has announced
// itself on the root window). Returns its pid, or -1 when it did not come up
// within timeoutSeconds (it is stopped then).
pid_t StartOpenbox(const std::string& display, double timeoutSeconds, const std::string& logPath = "");
// Ends the window manager started by StartOpenbox and waits for it; -1 is allowed.
void StopOpenbox(pid_t pid);
