#include "patch_commands.h"

#include "../brand/resource_patcher.h"
#include "../config/platform_files.h"
#include "../server/process_waits.h"

#include <future>

#include <sys/stat.h>

namespace vantrel {
namespace {

// What tells whether a file changed: which file it is, its size and its last changes.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const std::string& file) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) {
            return {};
        }
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    }
    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// Nobody but this process (which reads the target for the patch meanwhile) holds it, and it can
// be written.
bool isFree(const std::string& target) {
    return platform::ProcessUsingFile(target, false) == 0 && !platform::IsFileUnwritable(target);
}

// One patch, with the look at every process's open files going on beside it on the other
// processor: the patched file takes the target's place only when the look found the target free
// and nothing changed the target meanwhile. Raises TargetInUse otherwise.
void patchBesideTheLook(Command command, const std::string& target, const std::string& source) {
    const FileStamp before = FileStamp::of(target);
    auto look = std::async(std::launch::async, isFree, target);
    const auto mayReplace = [&] { return look.get() && FileStamp::of(target) == before; };
    switch (command) {
    case Command::Config:
        TSysKit::SetExeDataResource(target, "RES_CONFIG_INI", platform::ReadWholeFile(source), mayReplace);
        break;
    case Command::Icon:
        TSysKit::SetExeIcon(target, source, mayReplace);
        break;
    case Command::SplashImage:
        TSysKit::SetExeDataResource(target, "RES_SPLASH", platform::ReadWholeFile(source), mayReplace);
        break;
    default:
        break;
    }
}

} // namespace

bool IsPatchCommand(Command command) {
    return command == Command::Config || command == Command::Icon || command == Command::SplashImage;
}

void RunPatchCommand(Command command, const std::string& target, const std::string& source) {
    for (;;) {
        try {
            patchBesideTheLook(command, target, source);
            return;
        } catch (const TargetInUse&) {
        }
        // Each look of the wait clears the target's read-only attribute, since a read-only file
        // counts as in use.
        if (!platform::WaitUntilFileIsFree(target, TargetWaitLimit, [&target] { platform::SetReadOnly(target, false); })) {
            return;
        }
    }
}

} // namespace vantrel
