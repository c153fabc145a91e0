#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The running program's own resources, read afresh from its executable at every call.
namespace TSysKit {

// The table of resources that the executable carries; nothing when it carries none.
std::optional<QByteArray> ReadExeResourceSection(const QString& executable);
// The bytes of the data resource of that name (any letter case); nothing when there is none.
std::optional<QByteArray> FindDataResource(const QString& executable, const QString& name);

// Raise "Resource %s not found" when the running executable has no data resource of that name.
QByteArray ReadResourceText(const QString& name);
void SaveResourceToFile(const QString& name, const QString& file);

} // namespace TSysKit
