#pragma once

#include <QString>
#include <QStringList>

// Settings files on disk. Every call opens, reads or writes, and closes the file; nothing is cached.
namespace TSysKit {

using TStringArray = QStringList;

// The key's value, empty when the file, section or key is missing.
QString IniRead(const QString& file, const QString& section, const QString& key);
// Empty at once when the file does not exist, otherwise IniRead.
QString IniReadIfExists(const QString& file, const QString& section, const QString& key);
// Writes the value; a crash never leaves half a file. Raises "Unable to write to %s" on failure.
void IniWrite(const QString& file, const QString& section, const QString& key, const QString& value);
// Removes the key when the file exists; failures are ignored.
void IniDeleteKey(const QString& file, const QString& section, const QString& key);
// Appends the section's key names in file order; the array is not emptied first.
void IniSectionKeys(const QString& file, const QString& section, TStringArray& keys);

} // namespace TSysKit
