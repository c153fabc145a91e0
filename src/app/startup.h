#pragma once

// What the program file does first in every mode, before it loads any library.
namespace vantrel {

// The platform check: the program finds itself, its modules and its processes through /proc.
bool PlatformIsSupported();
// Shown when the check fails.
inline constexpr char UnsupportedPlatformMessage[] =
    "This program must be run under Linux with /proc mounted.";
// Makes the application directory (the program file's folder) current; a failure is ignored.
void EnterAppDir();

} // namespace vantrel
