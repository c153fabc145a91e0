#include "resource_patcher.h"

#include "../config/elf_sections.h"
#include "../config/errors.h"
#include "../config/file_ops.h"
#include "../config/little_endian.h"
#include "../config/platform_files.h"
#include "../config/unique_fd.h"
#include "file.h"
#include "icon_group.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>

namespace vantrel {
namespace {

Exception updateError(const QString& step) {
    return Exception(QStringLiteral("Resource update error: ") + step);
}

Exception updateError(const QString& step, int code) {
    return updateError(QStringLiteral("%1(%2)").arg(step).arg(code));
}

// One update of an executable's resources: the file opened at the start, its table read and
// changed in memory, and a changed copy of the file put in its place at the end, or nothing.
class ResourceUpdate {
public:
    // Opens the file; false with the errno when it cannot.
    bool Begin(const QString& executable, int* error) {
        file_ = UniqueFd(::open(QFile::encodeName(executable).constData(), O_RDONLY | O_CLOEXEC));
        if (!file_.valid()) {
            *error = errno == ENOENT ? ENOENT : EACCES;
            return false;
        }
        executable_ = executable;
        return true;
    }
    // The resource table; false when the file is no executable carrying one.
    bool Load() {
        auto section = platform::ReadElfSection(file_.get(), ResourceSectionName);
        auto parsed = section ? ResourceTable::parse(*section) : std::nullopt;
        if (!parsed) {
            return false;
        }
        Table = *parsed;
        return true;
    }
    // Writes the changed table into the file at once; 0 or the errno.
    int End() {
        const QByteArray table = Table.serialize();
        const auto durability = qEnvironmentVariableIsSet(DurablePatchVariable) ? platform::Durability::OnDisk
                                                                                 : platform::Durability::Cached;
        return platform::ReplaceFileAtomically(
            executable_,
            [this, &table](int fd) {
                return platform::CopyElfReplacingSection(file_.get(), fd, ResourceSectionName, table);
            },
            durability);
    }

    ResourceTable Table;

private:
    QString executable_;
    UniqueFd file_;
};

QByteArray readIconFile(const QString& icoFile) {
    TFile file(icoFile, TFile::Creation::OpenExisting, TFile::Access::Read, TFile::Sharing::Read);
    const std::int32_t size = file.Size32();
    if (size > IconFileLimit) {
        throw updateError(QStringLiteral("Icon file is too large"));
    }
    QByteArray ico(size, '\0');
    file.ReadExact(ico.data(), size);
    return ico;
}

} // namespace

quint16 GetResourceLanguage(const ResourceTable& table, quint16 type, const ResourceName& name) {
    const Resource* first = table.find(type, name);
    return first ? first->language : 0;
}

void ReplaceMainIcon(const QString& executable, const QString& icoFile) {
    const QByteArray ico = readIconFile(icoFile);
    if (!IcoDataIsValid(ico)) {
        throw updateError(QStringLiteral("Icon file is invalid"));
    }
    ResourceUpdate update;
    int error = 0;
    if (!update.Begin(executable, &error)) {
        throw updateError(QStringLiteral("BeginUpdateResource failed (1)"), error);
    }
    if (!update.Load()) {
        throw updateError(QStringLiteral("LoadLibraryEx failed (1)"), ENOEXEC);
    }
    const ResourceName mainIcon = ResourceName::fromText("MAINICON");
    const Resource* found = update.Table.find(RT_GROUP_ICON, mainIcon);
    if (!found) {
        throw updateError(QStringLiteral("FindResource failed (1)"), ENOENT);
    }
    const QByteArray oldGroup = found->data;
    if (oldGroup.size() < IcoHeaderSize) {
        throw updateError(QStringLiteral("LockResource failed (1)"), EINVAL);
    }
    update.Table.remove(RT_GROUP_ICON, mainIcon, GetResourceLanguage(update.Table, RT_GROUP_ICON, mainIcon));
    const quint16 oldCount = ReadLe<quint16>(oldGroup, 4);
    for (quint16 i = 0; i < oldCount && IcoHeaderSize + GroupEntrySize * (i + 1) <= oldGroup.size(); ++i) {
        const ResourceName image = ResourceName::fromId(ReadLe<quint16>(oldGroup, IcoHeaderSize + GroupEntrySize * i + 12));
        // An image that the group names but the file lacks has nothing left to delete.
        update.Table.remove(RT_ICON, image, GetResourceLanguage(update.Table, RT_ICON, image));
    }

    const IconGroup group = IconGroupFromIco(ico, ReadLe<quint16>(oldGroup, 0), ReadLe<quint16>(oldGroup, 2));
    for (qsizetype i = 0; i < group.images.size(); ++i) {
        update.Table.set({RT_ICON, ResourceName::fromId(static_cast<quint32>(i + 1)), LANG_EN_US, group.images[i]});
    }
    update.Table.set({RT_GROUP_ICON, mainIcon, LANG_EN_US, group.group});
    if (const int failed = update.End()) {
        throw updateError(QStringLiteral("EndUpdateResource failed"), failed);
    }
}

} // namespace vantrel

namespace TSysKit {

void SetExeDataResource(const QString& executable, const QString& name, const QByteArray& data) {
    if (!SetReadOnlyAttribute(executable, false)) {
        return;
    }
    vantrel::ResourceUpdate update;
    int error = 0;
    if (!update.Begin(executable, &error) || !update.Load()) {
        return;
    }
    update.Table.set({vantrel::RT_RCDATA, vantrel::ResourceName::fromText(name.toLatin1()), vantrel::LANG_NEUTRAL, data});
    update.End();
}

void SetExeIcon(const QString& executable, const QString& icoFile) {
    if (!SetReadOnlyAttribute(executable, false)) {
        return;
    }
    vantrel::ReplaceMainIcon(executable, icoFile);
}

} // namespace TSysKit
