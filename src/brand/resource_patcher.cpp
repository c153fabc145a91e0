/*
 * Rewrites the resource table stored in a named ELF section of an executable. A ResourceUpdate
 * keeps the executable open read-only from Begin to End: Load parses the section into Table,
 * callers edit Table in memory, and End serializes it and has ReplaceFileAtomically build a copy
 * with the section swapped in. ReplaceMainIcon checks the icon file before opening the executable.
 * It then removes the old MAINICON group and every image that group lists, and adds the new images
 * and group. The TSysKit wrappers first clear the read-only attribute; SetExeDataResource drops
 * every failure silently, while SetExeIcon lets ReplaceMainIcon throw.
 */
#include "resource_patcher.h"

#include "../config/elf_sections.h"
#include "../config/little_endian.h"
#include "../config/platform_files.h"
#include "../config/unique_fd.h"
#include "file.h"
#include "icon_group.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>

namespace vantrel {
namespace {

// Appends the code in parentheses to the step text, so step "X" with ENOENT (2) yields "Resource
// update error: X(2)".
ResourceUpdateError updateError(const std::string& step, int code) {
    return ResourceUpdateError(step + "(" + std::to_string(code) + ")");
}

// One update of an executable's resources: the file opened at the start, its table read and
// changed in memory, and a changed copy of the file put in its place at the end, or nothing.
class ResourceUpdate {
public:
    // Opens the file; false with the errno when it cannot.
    bool Begin(const std::string& executable, int* error) {
        // This descriptor stays open until End, which copies the file's original bytes through it.
        file_ = UniqueFd(::open(executable.c_str(), O_RDONLY | O_CLOEXEC));
        // Every open failure other than a missing file is reported as EACCES.
        if (!file_.valid()) {
            *error = errno == ENOENT ? ENOENT : EACCES;
            return false;
        }
        executable_ = executable;
        return true;
    }
    // The resource table; false when the file is no executable carrying one.
    bool Load() {
        // A missing section and a section that does not parse both end here, and Table is left as
        // it was.
        auto section = platform::ReadElfSection(file_.get(), ResourceSectionName);
        auto parsed = section ? ResourceTable::parse(*section) : std::nullopt;
        if (!parsed) {
            return false;
        }
        Table = std::move(*parsed);
        return true;
    }
    // Writes the changed table into the file at once; 0 or the errno.
    int End() {
        // The table is serialized before the new file is created, so the callback only has to copy
        // and write.
        const std::string table = Table.serialize();
        // Only the variable's presence counts, so a value set to the empty string still asks for
        // OnDisk.
        const auto durability =
            std::getenv(DurablePatchVariable) ? platform::Durability::OnDisk : platform::Durability::Cached;
        return platform::ReplaceFileAtomically(
            executable_,
            [this, &table](int fd) {
                // The callback gets the descriptor of the new file and returns 0 or the errno of
                // the copy.
                return platform::CopyElfReplacingSection(file_.get(), fd, ResourceSectionName, table);
            },
            durability);
    }

    // Public so that callers edit it between Load and End; End writes exactly what it holds then.
    ResourceTable Table;

private:
    std::string executable_;
    UniqueFd file_;
};

// The size is checked before the buffer is allocated: exactly IconFileLimit bytes pass, one more
// throws.
std::string readIconFile(const std::string& icoFile) {
    TFile file(icoFile, TFile::Creation::OpenExisting, TFile::Access::Read, TFile::Sharing::Read);
    const std::int32_t size = file.Size32();
    if (size > IconFileLimit) {
        throw ResourceUpdateError("Icon file is too large");
    }
    std::string ico(static_cast<size_t>(size), '\0');
    file.ReadExact(ico.data(), size);
    return ico;
}

} // namespace

// Callers pass this to remove, so a resource that is absent asks for language 0.
std::uint16_t GetResourceLanguage(const ResourceTable& table, std::uint16_t type, const ResourceName& name) {
    const Resource* first = table.find(type, name);
    return first ? first->language : 0;
}

void ReplaceMainIcon(const std::string& executable, const std::string& icoFile) {
    // Reading and validating come first, so a bad icon throws before the executable is even
    // opened.
    const std::string ico = readIconFile(icoFile);
    if (!IcoDataIsValid(ico)) {
        throw ResourceUpdateError("Icon file is invalid");
    }
    ResourceUpdate update;
    int error = 0;
    if (!update.Begin(executable, &error)) {
        throw updateError("BeginUpdateResource failed (1)", error);
    }
    if (!update.Load()) {
        throw updateError("LoadLibraryEx failed (1)", ENOEXEC);
    }
    const ResourceName mainIcon = ResourceName::fromText("MAINICON");
    const Resource* found = update.Table.find(RT_GROUP_ICON, mainIcon);
    if (!found) {
        throw updateError("FindResource failed (1)", ENOENT);
    }
    const std::string oldGroup = found->data;
    // The old group's words at offsets 0, 2 and 4 are read below, so it must hold at least a full
    // header.
    if (oldGroup.size() < IcoHeaderSize) {
        throw updateError("LockResource failed (1)", EINVAL);
    }
    // The group goes first; the images it names are removed by the loop below.
    update.Table.remove(RT_GROUP_ICON, mainIcon, GetResourceLanguage(update.Table, RT_GROUP_ICON, mainIcon));
    const std::uint16_t oldCount = ReadLe<std::uint16_t>(oldGroup, 4);
    // The loop ends at the declared count or when the next entry would run past the data: a group
    // claiming 5 entries but holding 3 removes 3. Each entry's image id is the word at offset 12.
    for (std::uint16_t i = 0; i < oldCount && IcoHeaderSize + GroupEntrySize * (i + 1u) <= oldGroup.size(); ++i) {
        const ResourceName image =
            ResourceName::fromId(ReadLe<std::uint16_t>(oldGroup, IcoHeaderSize + GroupEntrySize * i + 12));
        // An image that the group names but the file lacks has nothing left to delete.
        update.Table.remove(RT_ICON, image, GetResourceLanguage(update.Table, RT_ICON, image));
    }

    // The old header's first two words are passed into the new group, so they carry over
    // unchanged.
    const IconGroup group =
        IconGroupFromIco(ico, ReadLe<std::uint16_t>(oldGroup, 0), ReadLe<std::uint16_t>(oldGroup, 2));
    // The new images are numbered 1 to N in file order, whatever ids the old ones had.
    for (size_t i = 0; i < group.images.size(); ++i) {
        update.Table.set({RT_ICON, ResourceName::fromId(static_cast<std::uint32_t>(i + 1)), LANG_EN_US, group.images[i]});
    }
    update.Table.set({RT_GROUP_ICON, mainIcon, LANG_EN_US, group.group});
    // Nothing reaches the executable before this point; any failure earlier leaves it unchanged.
    if (const int failed = update.End()) {
        throw updateError("EndUpdateResource failed", failed);
    }
}

} // namespace vantrel

namespace TSysKit {

// Each failure here returns without a trace: writability, Begin, Load, and the result of End.
void SetExeDataResource(const std::string& executable, const std::string& name, const std::string& data) {
    if (!vantrel::platform::SetReadOnly(executable, false)) {
        return;
    }
    vantrel::ResourceUpdate update;
    int error = 0;
    if (!update.Begin(executable, &error) || !update.Load()) {
        return;
    }
    // Language LANG_NEUTRAL, unlike the icon resources, which use LANG_EN_US.
    update.Table.set({vantrel::RT_RCDATA, vantrel::ResourceName::fromText(name), vantrel::LANG_NEUTRAL, data});
    update.End();
}

void SetExeIcon(const std::string& executable, const std::string& icoFile) {
    if (!vantrel::platform::SetReadOnly(executable, false)) {
        return;
    }
    vantrel::ReplaceMainIcon(executable, icoFile);
}

} // namespace TSysKit
