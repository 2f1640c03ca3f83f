#ifndef GLIMMET_UNATTENDED_H
#define GLIMMET_UNATTENDED_H

// Runs where nobody can answer a window: a script, a factory line, a
// headless box. Such a run never waits for a user; it ends and says why.

#include <string>

// Before the QApplication is built: with no platform chosen (QT_QPA_PLATFORM
// unset or empty) and neither DISPLAY nor WAYLAND_DISPLAY set, Qt's
// offscreen platform, so that a run without a display does not abort.
void ChooseQtPlatform();

// With the QApplication built: whether a user can answer a window that
// waits (not on Qt's offscreen or minimal platform).
bool UserCanAnswer();

// The reason why a run without a user ends, to the trace (so to the log
// when it is open) and to standard error.
void ReportNoUser(const std::string &rReason);

#endif
