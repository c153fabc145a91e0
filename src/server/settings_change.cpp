/*
 * Hands a settings change to a fresh copy of the executable. StartSettingsChange walks the given
 * folders (SetupCopyFolders gives the usual ones), and in each existing one MakeSetupCopy writes
 * the copy under a vtrl_cmdN.tmp name and StartSetupCopy writes the settings beside it and runs
 * the copy with /setup. Each file is removed and then created exclusively, so an existing file is
 * never reused. A folder that fails keeps none of its files and the next one is tried; the first
 * started process's id is returned, and an Exception is raised when every folder fails.
 */
#include "settings_change.h"

#include "../config/directories.h"
#include "../config/errors.h"
#include "../config/file_ops.h"
#include "../config/platform_files.h"
#include "instance_lock.h"
#include "show_state.h"

#include <QFile>

namespace TSysKit {
namespace {

using vantrel::Exception;

// Owner-only modes: the copy may be read, written and run, the settings file only read and
// written.
constexpr unsigned ProgramMode = 0700;
constexpr unsigned SettingsMode = 0600;

// A new file in place of whatever free file of this user's had the name.
void createAfresh(const QString& file, const QByteArray& bytes, unsigned mode) {
    // The old file is removed first so that the exclusive create below finds the name free; a
    // failed create is reported as an Exception carrying the platform's error text.
    QFile::remove(file);
    if (const int error = vantrel::platform::CreateFileExclusively(TSysKit::NativePath(file), bytes.toStdString(), mode)) {
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(file, QString::fromLocal8Bit(vantrel::platform::ErrorText(error))));
    }
}

QByteArray readWhole(const QString& file) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(file, source.errorString()));
    }
    return source.readAll();
}

} // namespace

QString UniqueTempFileName(const QString& prefix, const QString& directory, const QString& extension, int number) {
    const QString folder = directory.isEmpty() || !DirectoryExists(directory) ? TempDir() : directory;
    QString name;
    for (;; ++number) {
        name = QStringLiteral("%1/%2%3%4").arg(folder, prefix).arg(number).arg(extension);
        // A name is taken when nothing has it or its file is free; for example with number 0 and
        // vtrl_cmd0.tmp in use, vtrl_cmd1.tmp is tried next.
        if (!FileExists(name) || !IsFileInUse(name)) {
            return name;
        }
    }
}

QStringList SetupCopyFolders(const QString& executable) {
    QStringList folders{WorkDirOf(executable)};
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        folders.append(RuntimeDir());
    }
    return folders;
}

QString MakeSetupCopy(const QString& executable, const QString& folder) {
    const QString copy = UniqueTempFileName(QStringLiteral("vtrl_cmd"), folder, QStringLiteral(".tmp"), 0);
    createAfresh(copy, readWhole(executable), ProgramMode);
    return copy;
}

ProcessId StartSetupCopy(const QString& copy, const QString& executable, const QString& configIniFile) {
    const QString settings = copy + QStringLiteral(".ini");
    createAfresh(settings, readWhole(configIniFile), SettingsMode);
    return RunProgram(copy, {QStringLiteral("/setup"), executable, settings}, {}, SW_SHOWNORMAL);
}

ProcessId StartSettingsChange(const QString& executable, const QString& configIniFile, const QStringList& folders) {
    QStringList tried;
    for (const QString& folder : folders) {
        if (!DirectoryExists(folder)) {
            continue;
        }
        QString copy;
        try {
            copy = MakeSetupCopy(executable, folder);
            // A zero id means the copy did not start; its files are then removed just as after an
            // exception.
            if (const ProcessId id = StartSetupCopy(copy, executable, configIniFile)) {
                return id;
            }
        } catch (const Exception&) {
        }
        // The folder may not let programs run (mounted noexec): nothing of the try stays.
        if (!copy.isEmpty()) {
            QFile::remove(copy);
            QFile::remove(copy + QStringLiteral(".ini"));
        }
        tried.append(folder);
    }
    throw Exception(QStringLiteral("The new settings could not be applied: no copy of the program could be "
                                   "started in %1. The program goes on with its old settings.")
                        .arg(tried.isEmpty() ? QStringLiteral("any folder") : tried.join(QStringLiteral(", "))));
}

} // namespace TSysKit
