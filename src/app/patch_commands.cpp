/*
 * Runs the resource patch commands in the bare program file. RunPatchCommand first waits through
 * WaitForTarget, then writes the source's bytes, or its icon, into the target.
 */
#include "patch_commands.h"

#include "../brand/resource_patcher.h"
#include "../config/platform_files.h"
#include "../server/process_waits.h"

namespace vantrel {

bool IsPatchCommand(Command command) {
    return command == Command::Config || command == Command::Icon || command == Command::SplashImage;
}

bool WaitForTarget(const std::string& target) {
    return platform::WaitUntilFileIsFree(target, TargetWaitLimit, [&target] { platform::SetReadOnly(target, false); });
}

void RunPatchCommand(Command command, const std::string& target, const std::string& source) {
    if (!WaitForTarget(target)) {
        // A target still held when the limit ends is left untouched, and no error is raised.
        return;
    }
    switch (command) {
    case Command::Config:
        // The whole source file is read into memory, then stored as the named data resource.
        TSysKit::SetExeDataResource(target, "RES_CONFIG_INI", platform::ReadWholeFile(source));
        break;
    case Command::Icon:
        TSysKit::SetExeIcon(target, source);
        break;
    case Command::SplashImage:
        TSysKit::SetExeDataResource(target, "RES_SPLASH", platform::ReadWholeFile(source));
        break;
    default:
        break;
    }
}

} // namespace vantrel
