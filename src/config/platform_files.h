#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// Linux specifics of the file operations: file systems, modes and the open files of processes.
// Paths are the system's bytes. Nothing here needs a Qt library: the patch commands use it.
namespace vantrel::platform {

// ISO 9660 or UDF, or mounted read-only.
bool IsOnReadOnlyMedium(const std::string& path);
// Some process runs the file or holds it open: no when the system grants this user a write lease
// on it, else as far as /proc lets this user see.
bool IsFileOpenedByAnyProcess(const std::string& file);
// The id of one such process, 0 when there is none.
unsigned ProcessUsingFile(const std::string& file);
// The file exists and cannot be opened for reading and writing (a read-only file counts too).
bool IsFileUnwritable(const std::string& file);
// Takes the write permissions away, or gives the owner's back; a link is left as it is. False
// when the file is missing or its mode cannot be changed.
bool SetReadOnly(const std::string& path, bool readOnly);

// Whether a replaced file is on the disk when its replacement returns, or may still be in the
// system's cache (where a crash before the system writes it back leaves the old file).
enum class Durability { Cached, OnDisk };
// Replaces the file's contents at once or not at all: a new file beside it, with its permissions,
// written by `write` into the new file's descriptor (0 or an errno), renamed over it, and flushed
// to the disk with the rename when asked. Gives 0, or the errno of the failed step.
int ReplaceFileAtomically(const std::string& file, const std::function<int(int fd)>& write, Durability durability);
// Makes a new file with those contents and permission bits (e.g. 0700), never through a link and
// never over an existing file. Gives 0, or the errno of the failed step (a half-written file is
// removed again).
int CreateFileExclusively(const std::string& file, const std::string& bytes, unsigned mode);

// A file that cannot be read; its message is "Cannot open file "<absolute path>". <reason>".
class FileReadError : public std::runtime_error {
public:
    FileReadError(const std::string& file, int error);
};
// The whole file; raises FileReadError.
std::string ReadWholeFile(const std::string& file);

// The system's text for an errno value.
std::string ErrorText(int error);

} // namespace vantrel::platform
