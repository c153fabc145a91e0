#pragma once

#include <QByteArray>
#include <QString>

// Where the program lives and works: the application directory, the per-user work directory,
// the user's folders. Nothing is cached; every call looks again.
namespace TSysKit {

// The running executable's canonical path.
QString ExePath();
// The executable's folder with a trailing slash ("/" for the root).
QString AppPath();
// The executable's folder without a trailing slash (the root keeps its slash).
QString AppDir();
// Makes AppDir the current directory when it is not, then gives the absolute form of the path
// with "." and ".." resolved; relative paths count from the application directory.
QString ExpandFromAppDir(const QString& path);

QString Md5Hex(const QByteArray& bytes);
QString Md5Hex(const QString& text);
// Md5Hex of the text, or of the executable's path when the text is empty.
QString ProgramHash(const QString& text = {});

// Login name of the effective user, blanks and control characters trimmed.
QString UserName();
QString TrimBlanksAndControls(const QString& text);

QString CommonAppDataDir();
QString MyDocumentsDir();
// The work directory of this user and executable path; created (mode 0700) when missing.
QString WorkDir();
// The same for another executable path.
QString WorkDirOf(const QString& executable);
// The work directory's name for the given data folder, user and executable path.
QString WorkDirFor(const QString& appDataDir, const QString& userName, const QString& exePath);
QString TempDir();

} // namespace TSysKit
