#ifndef GLIMMET_UNATTENDED_H
#define GLIMMET_UNATTENDED_H

// Runs where nobody can answer a window: a script, a factory line, a
// headless box. Such a run never waits for a user; it ends and says why.

#include <string>

// Before the QApplication is built: Qt's own messages (warnings about the
// session, the platform and the like) are dropped, so that standard error
// holds only Glimmet's lines; with GLIMMET_QT_MESSAGES set they pass. A
// fatal message still goes out: the process ends with it.
void QuietQtMessages();

// Before the QApplication is built: with no platform chosen (QT_QPA_PLATFORM
// unset or empty, no -platform argument) and neither DISPLAY nor
// WAYLAND_DISPLAY set, Qt's offscreen platform, so that a run without a
// display does not abort. Otherwise the platforms Qt would try, or the ones
// named, with offscreen last: a display that cannot be reached then ends the
// run with its reason (WindowPlatformFailure) instead of Qt's abort.
void ChooseQtPlatform(int argc, char **argv);

// With the QApplication built: why no window can be shown although a
// display or a platform was asked for, or empty.
std::string WindowPlatformFailure();

// With the QApplication built: whether a user can answer a window that
// waits (not on Qt's offscreen or minimal platform).
bool UserCanAnswer();

// A line to standard error as "glimmet: <text>", one such line for each
// line of the text; empty lines are left out.
void TellStandardError(const std::string &rText);

// The reason why a run without a user ends, to the trace only (so to the
// log when it is open): a run that succeeded leaves standard error empty.
void TraceNoUser(const std::string &rReason);

// The reason why a run without a user ends, to the trace (so to the log
// when it is open) and to standard error.
void ReportNoUser(const std::string &rReason);

#endif
