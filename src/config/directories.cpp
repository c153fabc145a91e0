/*
 * Derives the program's locations from /proc/self/exe and builds the per-user work directory. Each
 * call resolves paths again. WorkDirOf names the folder by an MD5 of the user name and the
 * executable path, so each user and each install location gets its own folder under
 * CommonAppDataDir.
 */
#include "directories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TSysKit {

QString ExePath() {
    // The kernel link resolves to the real executable; canonicalFilePath also resolves any
    // symlinks in its path.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString AppPath() {
    const QString dir = AppDir();
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString AppDir() {
    const QString exe = ExePath();
    const qsizetype slash = exe.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 ("/app") and no slash at all, including an empty path, both give "/".
    return slash <= 0 ? QStringLiteral("/") : exe.left(slash);
}

QString ExpandFromAppDir(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const QString appDir = AppDir();
    // As a side effect, the process's current directory changes; the next line works without that
    // change.
    if (QDir::currentPath().trimmed() != appDir.trimmed()) {
        QDir::setCurrent(appDir);
    }
    // An absolute argument stays as it is; a relative one joins appDir, so "../x" from "/opt/app"
    // gives "/opt/x".
    return QDir::cleanPath(QDir(appDir).absoluteFilePath(path));
}

QString Md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString Md5Hex(const QString& text) {
    return Md5Hex(text.toUtf8());
}

QString ProgramHash(const QString& text) {
    return Md5Hex(text.isEmpty() ? ExePath() : text);
}

QString TrimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Everything up to U+0020 counts as blank: the space and the C0 control characters, but not
    // DEL.
    while (begin < end && text.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString UserName() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? TrimBlanksAndControls(QString::fromLocal8Bit(entry->pw_name)) : QString();
}

QString CommonAppDataDir() {
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rule requires.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = QDir::homePath();
        base = home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
    }
    return base.isEmpty() ? QString() : base + QStringLiteral("/vantrel");
}

QString MyDocumentsDir() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString WorkDirFor(const QString& appDataDir, const QString& userName, const QString& exePath) {
    // For user "u" and "/opt/app/run" the hash input is "u//opt/app/run".
    return appDataDir + QLatin1Char('/') + Md5Hex(userName + QLatin1Char('/') + exePath);
}

QString WorkDir() {
    return WorkDirOf(ExePath());
}

QString WorkDirOf(const QString& executable) {
    const QString dir = WorkDirFor(CommonAppDataDir(), UserName(), executable);
    // Only a folder created by this call gets mode 0700; an existing one keeps its mode, and
    // parents made by mkpath get the default.
    if (!QFileInfo(dir).isDir() && QDir().mkpath(dir)) {
        // The folder holds the servers' configuration and, on a CD, the user's database files.
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    return dir;
}

QString TempDir() {
    QString dir = qEnvironmentVariable("TMPDIR");
    if (dir.isEmpty()) {
        dir = QStringLiteral("/tmp");
    }
    // Trailing slashes are stripped, but a lone "/" stays.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    return dir;
}

} // namespace TSysKit
