#pragma once

#include <QString>

namespace vantrel {

// What runs before the dispatch in every mode.
// The platform check: the program finds itself and its processes through /proc.
bool PlatformIsSupported();
// Shown when the check fails.
inline constexpr char UnsupportedPlatformMessage[] =
    "This program must be run under Linux with /proc mounted.";
// A message box with no owner window where a display exists; standard error otherwise.
void ShowStartupError(const QString& caption, const QString& text);
// Makes the application directory current; a failure is ignored.
void EnterAppDir();

} // namespace vantrel
