/*
 * Reads the resource section of an ELF file through ReadElfSection and hands its bytes to Qt
 * callers. FindDataResource parses the section as a ResourceTable and picks the RT_RCDATA entry by
 * its text name. ReadResourceText and SaveResourceToFile read the running program's own file
 * through /proc/self/exe, and ReadResourceText turns an absent resource into an exception.
 */
#include "resources.h"

#include "elf_sections.h"
#include "errors.h"
#include "file_ops.h"
#include "resource_table.h"

#include <QFile>

namespace TSysKit {

namespace {
// The running program's own file, even after a patch has renamed a new file over its path.
const QString RunningExecutable = QStringLiteral("/proc/self/exe");
} // namespace

std::optional<QByteArray> ReadExeResourceSection(const QString& executable) {
    const auto section =
        vantrel::platform::ReadElfSection(QFile::encodeName(executable).toStdString(), vantrel::ResourceSectionName);
    return section ? std::optional(QByteArray::fromStdString(*section)) : std::nullopt;
}

std::optional<QByteArray> FindDataResource(const QString& executable, const QString& name) {
    const auto section =
        vantrel::platform::ReadElfSection(QFile::encodeName(executable).toStdString(), vantrel::ResourceSectionName);
    // A missing section and a malformed table both give nullopt, so a caller cannot tell them
    // apart.
    const auto table = section ? vantrel::ResourceTable::parse(*section) : std::nullopt;
    if (!table) {
        return std::nullopt;
    }
    // The name goes through Latin-1 and fromText, so "res_config_ini" and "RES_CONFIG_INI" find
    // the same entry; the language is not checked, and the first match wins.
    const auto* found = table->find(vantrel::RT_RCDATA, vantrel::ResourceName::fromText(name.toLatin1().toStdString()));
    return found ? std::optional(QByteArray::fromStdString(found->data)) : std::nullopt;
}

QByteArray ReadResourceText(const QString& name) {
    auto data = FindDataResource(RunningExecutable, name);
    if (!data) {
        throw vantrel::Exception(QStringLiteral("Resource %1 not found").arg(name));
    }
    return *data;
}

void SaveResourceToFile(const QString& name, const QString& file) {
    WriteFileText(file, ReadResourceText(name));
}

} // namespace TSysKit
