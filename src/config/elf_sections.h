#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel::platform {

// The bytes of the named section of a little-endian ELF file (32- or 64-bit); nothing when the
// file cannot be read, is no such ELF file, or has no section of that name.
std::optional<QByteArray> ReadElfSection(const QString& file, const QByteArray& name);

} // namespace vantrel::platform
