#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// File and folder operations. Copies and deletes are silent and do what they can; reads and
// writes move whole files as bytes, unchanged.
namespace TSysKit {

// The path as the system's bytes, for the routines that need no Qt library.
inline std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Copies the file or folder into the destination folder under its own name, replacing files of
// the same name and creating missing folders.
void ShellCopy(const QString& source, const QString& destinationFolder);
// Copies the file to that name, replacing a file there; false when it could not.
bool CopyFileTo(const QString& source, const QString& destination);
// Deletes the file, or the folder with everything below it. Final: nothing goes to a trash can.
void ShellDelete(const QString& path);
// Deletes the file when one exists; true when no such file exists afterwards.
bool DeleteFileIfExists(const QString& file);
// ShellDelete of the path with blanks trimmed from both ends.
void DeletePath(const QString& path);
bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);

// Read-only means no write bit; clearing it gives the owner the write bit.
bool SetReadOnlyAttribute(const QString& path, bool readOnly);
// The folder and everything below it, dot files included; stops at the first failure.
bool SetTreeReadOnly(const QString& folder, bool readOnly);

// True when the path (the executable's folder when empty) lies on a CD or DVD file system or on
// a file system mounted read-only.
bool IsCdRomDrive(const QString& path = {});
// True when the file exists and cannot be opened for reading and writing, or a process runs it or
// holds it open.
bool IsFileInUse(const QString& file);
// The first half of that test: the file exists and cannot be opened for reading and writing (a
// read-only file counts too), without the look at the processes.
bool IsFileUnwritable(const QString& file);

// Raises "Cannot open file "%s". %s" when the file cannot be opened or read.
QByteArray ReadFileText(const QString& file);
// Creates or empties the file and writes all bytes. Raises "Cannot create file "%s". %s" when it
// cannot be created and "Cannot write file "%s". %s" when not every byte reaches it.
void WriteFileText(const QString& file, const QByteArray& bytes);
// Writes a new file beside the target and renames it over the target, so that the target holds
// either its old or its new bytes whatever happens. False when that cannot be done.
bool ReplaceFileContents(const QString& file, const QByteArray& bytes);

} // namespace TSysKit
