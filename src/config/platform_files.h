#pragma once

#include <QString>

#include <functional>

// Linux specifics of the file operations: file systems and the open files of processes.
namespace vantrel::platform {

// ISO 9660 or UDF, or mounted read-only.
bool IsOnReadOnlyMedium(const QString& path);
// Some process runs the file or holds it open (as far as /proc lets this user see).
bool IsFileOpenedByAnyProcess(const QString& file);
// The id of one such process, 0 when there is none.
unsigned ProcessUsingFile(const QString& file);
// Whether a replaced file is on the disk when its replacement returns, or may still be in the
// system's cache (where a crash before the system writes it back leaves the old file).
enum class Durability { Cached, OnDisk };
// Replaces the file's contents at once or not at all: a new file beside it, with its permissions,
// written by `write` into the new file's descriptor (0 or an errno), renamed over it, and flushed
// to the disk with the rename when asked. Gives 0, or the errno of the failed step.
int ReplaceFileAtomically(const QString& file, const std::function<int(int fd)>& write, Durability durability);
// Makes a new file with those contents and permission bits (e.g. 0700), never through a link and
// never over an existing file. Gives 0, or the errno of the failed step (a half-written file is
// removed again).
int CreateFileExclusively(const QString& file, const QByteArray& bytes, unsigned mode);
// The system's text for an errno value.
QString ErrorText(int error);

} // namespace vantrel::platform
