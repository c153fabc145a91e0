#pragma once

#include <QStringList>

#include <chrono>

// The commands that patch a target executable that is not running: its settings, icon or splash
// picture; /setup waits for the target, runs the others against it and starts it again. Each takes
// the whole argument list (argument 0 the program, 1 the command, 2 the target).
namespace vantrel {

void RunSetupCommand(const QStringList& arguments);
void RunConfigCommand(const QStringList& arguments);
void RunIconCommand(const QStringList& arguments);
void RunSplashCommand(const QStringList& arguments);

// How long a command waits for its target to be free (a program that is ending has time to stop
// its servers) before it gives up without touching the target; also the limit of each of
// /setup's sub-commands.
inline constexpr std::chrono::seconds TargetWaitLimit{120};

} // namespace vantrel
