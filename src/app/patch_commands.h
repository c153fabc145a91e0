#pragma once

#include "dispatcher.h"

#include <chrono>
#include <string>

// The commands that patch one resource of a target executable that is not running: its settings
// (/config), its icon (/icon) or its splash picture (/splash). The program file runs them itself,
// without any Qt library, so that a patch costs about what copying the file does.
namespace vantrel {

// Waits until nobody holds the target (see WaitUntilFileIsFree); each look clears its read-only
// attribute, since a read-only file counts as in use. False when TargetWaitLimit passed first.
bool WaitForTarget(const std::string& target);
// Whether the command is one of these.
bool IsPatchCommand(Command command);
// Waits until the target is free, then writes the source file into it as the command says.
// Raises (std::exception) what the patch raises: an unreadable source or an invalid icon file.
void RunPatchCommand(Command command, const std::string& target, const std::string& source);

// How long a command waits for its target to be free (a program that is ending has time to stop
// its servers) before it gives up without touching the target; also the limit of each of
// /setup's sub-commands.
inline constexpr std::chrono::seconds TargetWaitLimit{120};

} // namespace vantrel
