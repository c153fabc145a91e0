#pragma once

#include <QString>

// Linux specifics of the file operations: file systems and the open files of processes.
namespace vantrel::platform {

// ISO 9660 or UDF, or mounted read-only.
bool IsOnReadOnlyMedium(const QString& path);
// Some process runs the file or holds it open (as far as /proc lets this user see).
bool IsFileOpenedByAnyProcess(const QString& file);
// The system's text for an errno value.
QString ErrorText(int error);

} // namespace vantrel::platform
