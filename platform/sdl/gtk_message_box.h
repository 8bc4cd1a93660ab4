// platform/sdl/gtk_message_box.h -- the message box as a GTK 3 dialog, for MessageBoxA
#pragma once

#include "platform/win32.h"

// Shows a modal dialog with no owner window, titled utf8Caption, saying utf8Text,
// with the icon and the buttons of flags (MB_OK or MB_YESNO, MB_ICON*), and waits
// for its answer: IDOK, IDYES or IDNO. Returns 0, having shown nothing, when no
// dialog can be shown (no display). GTK is started on the first call only.
// C linkage, so that a program can wrap it at link time (the benchmark answers
// the start question so, without a person).
extern "C" int ShowToolkitMessageBox(const char* utf8Caption, const char* utf8Text, UINT flags);
