#include "rebrand_build.h"

#include "desktop_launcher.h"

#include "../config/directories.h"
#include "../config/errors.h"
#include "../config/file_ops.h"
#include "../config/resources.h"
#include "../config/settings.h"
#include "../server/process_control.h"
#include "../server/show_state.h"

#include <QDir>
#include <QProcess>

#include <future>

namespace vantrel {
namespace {

QString writeResource(const QString& program, const QString& name, const QString& file) {
    const auto bytes = TSysKit::FindDataResource(program, name);
    if (!bytes) {
        throw Exception(QStringLiteral("Resource %1 not found").arg(name));
    }
    TSysKit::WriteFileText(file, *bytes);
    return file;
}

// A step whose failure the build goes past.
template <typename Step> void guarded(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

void runPatch(const QString& program, const char* command, const QString& target, const QString& source) {
    TSysKit::RunProgramAndWait(program, {QLatin1String(command), target, source}, {}, TSysKit::SW_SHOWNORMAL);
}

QString quoted(const QString& value) {
    return QStringLiteral("\"%1\"").arg(value);
}

// The backup tool of the server tree, one step of it; raises with the tool's own words when it
// does not end well.
void runBackupTool(const QString& tool, const QStringList& arguments) {
    QProcess backup;
    backup.setProcessChannelMode(QProcess::MergedChannels);
    backup.start(tool, arguments);
    constexpr int BackupLimitMs = 30 * 60 * 1000;
    const bool ended = backup.waitForFinished(BackupLimitMs);
    const QByteArray said = backup.readAll();
    if (!ended || backup.exitStatus() != QProcess::NormalExit || backup.exitCode() != 0) {
        backup.kill();
        throw Exception(QStringLiteral("The database files could not be copied.\n%1")
                            .arg(QString::fromLocal8Bit(said.right(600)).trimmed()));
    }
}

// The running server's files, as of one moment: taken while it runs on, then made ready to start
// without recovery, then put in place as the output's data folder.
void copyRunningDatabase(const RebrandSources& sources, const QString& output) {
    const QString tool = sources.appDir + QStringLiteral("/bin/mysql/bin/mariadb-backup");
    const QString taken = output + QStringLiteral("/data.backup");
    const QString defaults = QStringLiteral("--defaults-file=") + sources.myIni;
    runBackupTool(tool, {defaults, QStringLiteral("--backup"), QStringLiteral("--target-dir=") + taken,
                         QStringLiteral("--user=root"), QStringLiteral("--socket=") + sources.databaseSocket});
    runBackupTool(tool, {QStringLiteral("--prepare"), QStringLiteral("--target-dir=") + taken});
    // The tool's own notes are no part of the database files.
    for (const QString& note : QDir(taken).entryList({QStringLiteral("xtrabackup_*"), QStringLiteral("mariadb_backup_*"),
                                                      QStringLiteral("backup-my.cnf")}, QDir::Files)) {
        QFile::remove(taken + QLatin1Char('/') + note);
    }
    if (!QDir().rename(taken, output + QStringLiteral("/data"))) {
        throw Exception(QStringLiteral("The database files could not be copied into %1").arg(output));
    }
}

} // namespace

QString RebrandOutputDir() {
    const QString folder = TSysKit::MyDocumentsDir() + QStringLiteral("/OutVTL");
    QDir().mkpath(folder);
    return folder;
}

QString DefaultBrandIcon(const QString& program, const QString& workDir) {
    return writeResource(program, QStringLiteral("RES_CD"), workDir + QStringLiteral("/CD.ico"));
}

QString DefaultBrandSplash(const QString& program, const QString& workDir) {
    return writeResource(program, QStringLiteral("RES_CDSPLASH"), workDir + QStringLiteral("/CDSplash.png"));
}

bool ReadBrandValues(const AppSettings& settings, BrandValues& values) {
    auto read = [&settings](const char* key) { return settings.ReadBrand(QLatin1String(key)); };
    values.splashfilename = read("splashfilename");
    values.title = read("title");
    values.iconfile = read("iconfile");
    values.toolbar = read("toolbar");
    values.statusbar = read("statusbar");
    values.trayicon = read("trayicon");
    values.fullscreen = read("fullscreen");
    values.ip = read("ip");
    bool isNumber = false;
    values.port = read("port").toInt(&isNumber, 10);
    values.copyfilestoharddisk = read("copyfilestoharddisk");
    values.includemysql = read("includemysql");
    return isNumber;
}

void WriteBrandValues(AppSettings& settings, const BrandValues& values) {
    const std::pair<const char*, QString> keys[] = {
        {"splashfilename", quoted(values.splashfilename)},
        {"title", quoted(values.title)},
        {"iconfile", quoted(values.iconfile)},
        {"toolbar", values.toolbar},
        {"statusbar", values.statusbar},
        {"trayicon", values.trayicon},
        {"fullscreen", values.fullscreen},
        {"ip", values.ip},
        {"port", QString::number(values.port)},
        {"copyfilestoharddisk", values.copyfilestoharddisk},
        {"includemysql", values.includemysql},
    };
    for (const auto& [key, value] : keys) {
        settings.WriteBrand(QLatin1String(key), value);
    }
}

void BuildRebrandedCopy(const BrandValues& values, const RebrandSources& sources,
                        const std::function<void(const QString& step)>& stepStarts) {
    stepStarts(QStringLiteral("Clearing the output folder"));
    // The deletion is complete when it returns (no file manager finishes it behind the program's
    // back), so the build goes on at once.
    guarded([] { TSysKit::ShellDelete(RebrandOutputDir()); });
    const QString output = RebrandOutputDir();
    const QString target = output + QStringLiteral("/runme");

    stepStarts(QStringLiteral("Writing the program"));
    // Copied inside the kernel; where that fails, the read and the write say why.
    if (!TSysKit::CopyFileTo(sources.program, target)) {
        TSysKit::WriteFileText(target, TSysKit::ReadFileText(sources.program));
    }
    TSysKit::SetReadOnlyAttribute(target, false);
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // The server programs are copied meanwhile: the steps up to theirs write nothing under bin,
    // and the copy (the kernel's work) and the patch runs (the processor's) go on side by side.
    auto serverPrograms = std::async(std::launch::async, [&sources, &output] {
        guarded([&] { TSysKit::ShellCopy(sources.appDir + QStringLiteral("/bin"), output); });
    });

    stepStarts(QStringLiteral("Writing the splash picture"));
    const QString defaultSplash = DefaultBrandSplash(sources.program, sources.workDir);
    runPatch(sources.program, "/splash", target,
             TSysKit::FileExists(values.splashfilename) ? values.splashfilename : defaultSplash);
    stepStarts(QStringLiteral("Writing the icon"));
    const QString defaultIcon = DefaultBrandIcon(sources.program, sources.workDir);
    const QString icon = TSysKit::FileExists(values.iconfile) ? values.iconfile : defaultIcon;
    runPatch(sources.program, "/icon", target, icon);
    stepStarts(QStringLiteral("Writing the settings"));
    runPatch(sources.program, "/config", target, sources.brandIni);
    writeResource(sources.program, QStringLiteral("RES_AUTORUN"), output + QStringLiteral("/autorun.inf"));
    WriteDesktopLauncher(output, values.title, icon);

    stepStarts(QStringLiteral("Copying the server programs"));
    serverPrograms.get();
    if (TSysKit::DirectoryExists(sources.appDir + QStringLiteral("/data/mysql"))) {
        // The whole data folder: the database server keeps its tablespace and logs beside the
        // folders of the databases, which are of no use without them.
        stepStarts(QStringLiteral("Copying the database files"));
        if (!sources.databaseSocket.isEmpty()) {
            copyRunningDatabase(sources, output);
        } else {
            guarded([&] { TSysKit::ShellCopy(sources.appDir + QStringLiteral("/data"), output); });
        }
    }
    stepStarts(QStringLiteral("Finishing"));
    guarded([&] { QDir().mkpath(output + QStringLiteral("/www")); });
    guarded([&] { TSysKit::SetTreeReadOnly(output, false); });
    if (values.includemysql == QLatin1String("0")) {
        for (const char* folder : {"/bin/phpmyadmin", "/bin/mysql", "/data"}) {
            guarded([&] { TSysKit::ShellDelete(output + QLatin1String(folder)); });
        }
    }
}

} // namespace vantrel
