/*
 * Runs the whole rebrand build against a temporary copy of the application folder and checks what
 * it writes into OutVTL under a temporary home: the patched runme with its embedded resources, the
 * installation's folders, the desktop launcher and the database copy. The fixture points HOME and
 * XDG_CONFIG_HOME at its own temporary folder before the settings are extracted and reset, and
 * TearDown puts HOME back. Each test edits values, and build() first writes them to the brand ini,
 * then hands that ini and the folders to BuildRebrandedCopy, recording each step name it reports.
 */
#include "app_folder.h"
#include "brand/rebrand_build.h"
#include "config/directories.h"
#include "config/resource_table.h"
#include "config/resources.h"
#include "config/settings.h"
#include "server/server_stack.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// The bytes of the named data resource of an executable, or the text "(missing)", so a failed
// lookup shows up in a comparison instead of as an empty value.
QByteArray dataResource(const QString& file, const char* name) {
    return TSysKit::FindDataResource(file, QLatin1String(name)).value_or("(missing)");
}

// A rebrand of a copy of the demo application into OutVTL of a documents folder of its own.
class RebrandBuild : public testing::Test {
protected:
    void SetUp() override {
        // HOME is saved before it is replaced so TearDown can restore it; XDG_CONFIG_HOME is
        // simply unset afterwards.
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        // The expected output folder, which the first test checks RebrandOutputDir against.
        output = home.filePath("Documents/OutVTL");
        settings.ExtractConfigIni();
        settings.ResetBrandIni();
        ASSERT_TRUE(ReadBrandValues(settings, values));
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        qunsetenv("XDG_CONFIG_HOME");
    }
    void build() {
        WriteBrandValues(settings, values);
        // The two trailing empty entries are the database ini file and socket; the database test
        // fills them from a running server.
        BuildRebrandedCopy(values, {test::VantrelExe(), app.dir(), TSysKit::WorkDirOf(app.runme()), settings.BrandIniFile(), {}, {}},
                           [this](const QString& step) { steps.append(step); });
    }

    // Members are built in declaration order, so app exists before settings is constructed from
    // app.runme().
    test::AppFolder app;
    QTemporaryDir home;
    QByteArray savedHome;
    AppSettings settings{app.runme()};
    BrandValues values;
    QString output;
    QStringList steps;
};

TEST_F(RebrandBuild, CopyCarriesTheChosenBrandAndTheInstallation) {
    EXPECT_EQ(RebrandOutputDir(), output);
    // A file from an earlier build, expected to be gone afterwards, so the output folder is
    // emptied before the copy.
    test::WriteAll(output + "/left-from-before", "an earlier build");
    const QString picture = home.filePath("splash.png");
    // The first 5000 bytes of the default splash make a picture that differs from the default one.
    const QByteArray pictureBytes = test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cdsplash.png")).left(5000);
    test::WriteAll(picture, pictureBytes);
    const QString icon = home.filePath("product.ico");
    QFile::copy(QStringLiteral(VANTREL_RESOURCE_DIR "/vantrel.ico"), icon);
    values.title = "My Product";
    values.splashfilename = picture;
    values.iconfile = icon;
    // The read-only file must come out writable in the copy.
    QFile::setPermissions(app.dir() + "/bin/Favorites.ini", QFile::ReadOwner); // as on a CD
    build();

    const QString runme = output + "/runme";
    EXPECT_TRUE(QFileInfo(runme).isExecutable());
    EXPECT_EQ(dataResource(runme, "RES_SPLASH"), pictureBytes);
    EXPECT_EQ(dataResource(runme, "RES_CONFIG_INI"), test::ReadAll(settings.BrandIniFile()));
    EXPECT_TRUE(dataResource(runme, "RES_CONFIG_INI").contains("title=\"My Product\""));
    EXPECT_TRUE(dataResource(runme, "RES_CONFIG_INI").contains("brand=1"));
    // The resource table is parsed from the executable's resource section; a missing section
    // parses from an empty string.
    const auto table = ResourceTable::parse(TSysKit::ReadExeResourceSection(runme).value_or(QByteArray()).toStdString());
    ASSERT_TRUE(table);
    // Bytes 4 and 5 of an icon group, as of an icon file's header, hold the image count, so the
    // group must count as many images as the chosen icon.
    EXPECT_EQ(table->find(RT_GROUP_ICON, ResourceName::fromText("MAINICON"))->data.substr(4, 2),
              test::ReadAll(icon).mid(4, 2).toStdString()) << "the chosen icon's image count";
    EXPECT_EQ(test::ReadAll(output + "/autorun.inf"), "[autorun]\r\nicon=runme.exe\r\nopen=runme.exe\r\n");
    EXPECT_TRUE(QFile::exists(output + "/bin/apache/apache"));
    EXPECT_TRUE(QDir(output + "/data/mysql").exists());
    EXPECT_TRUE(QDir(output + "/data/vantrel").exists());
    EXPECT_TRUE(QFile::exists(output + "/data/ibdata1")) << "the database files work only complete";
    EXPECT_TRUE(QDir(output + "/www").exists());
    // www is created but stays empty: the copy carries the folder, not its content.
    EXPECT_TRUE(QDir(output + "/www").isEmpty());
    EXPECT_FALSE(QFile::exists(output + "/left-from-before"));
    EXPECT_TRUE(QFile::permissions(output + "/bin/Favorites.ini") & QFile::WriteOwner);
    EXPECT_TRUE(steps.contains("Copying the server programs"));

    // The desktop's conventions: a script the desktop offers to run from the medium, and a
    // launcher with the product's name and icon.
    EXPECT_TRUE(QFileInfo(output + "/autorun.sh").isExecutable());
    EXPECT_TRUE(test::ReadAll(output + "/autorun.sh").contains("exec ./runme"));
    const QByteArray launcher = test::ReadAll(output + "/My Product.desktop");
    EXPECT_TRUE(launcher.contains("\nName=My Product\n"));
    EXPECT_TRUE(launcher.contains("\nIcon=./runme.png\n"));
    // The Exec line changes into the launcher's own folder before running runme, so the launcher
    // works wherever the medium is mounted.
    EXPECT_TRUE(launcher.contains("\nExec=sh -c \"cd \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")\\\\\" && exec ./runme\" %k\n"))
        << launcher.toStdString();
    const QImage png(output + "/runme.png", "PNG");
    EXPECT_EQ(png.width(), 256) << "the icon's largest picture";
}

// A splash file that no longer exists and an empty icon fall back to the default pictures, yet the
// ini still records the given splash path; with includemysql "0" neither the data folder nor the
// database programs are copied, while the web server still is.
TEST_F(RebrandBuild, DefaultPicturesAndNoDatabase) {
    values.splashfilename = home.filePath("deleted-meanwhile.png");
    values.iconfile.clear();
    values.includemysql = "0";
    build();
    const QString runme = output + "/runme";
    EXPECT_EQ(dataResource(runme, "RES_SPLASH"), test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cdsplash.png")));
    const auto table = ResourceTable::parse(TSysKit::ReadExeResourceSection(runme).value_or(QByteArray()).toStdString());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->find(RT_GROUP_ICON, ResourceName::fromText("MAINICON"))->data.substr(4, 2), std::string("\x08\x00", 2))
        << "the eight images of RES_CD";
    EXPECT_TRUE(dataResource(runme, "RES_CONFIG_INI").contains("deleted-meanwhile.png"));
    EXPECT_FALSE(QDir(output + "/data").exists());
    EXPECT_FALSE(QDir(output + "/bin/mysql").exists());
    EXPECT_TRUE(QFile::exists(output + "/bin/apache/apache"));
}

// PHP's command-line program of the server tree with the MySQL extensions, running a script.
QStringList phpWithMysqli(const QString& app, const QString& script) {
    // -n ignores any php.ini, the -d options load the two extensions from the copied tree, and -r
    // runs the inline script.
    return {"-n", "-d", "extension_dir=" + app + "/bin/php/ext", "-d", "extension=mysqlnd", "-d",
            "extension=mysqli", "-r", script};
}

// Rows go into the database while the build copies it: the copy holds every row committed before
// the build began, and its server starts without crash recovery.
TEST_F(RebrandBuild, DatabaseCopiedWhileWrittenIsConsistent) {
    // A real server stack started from the application copy; the writer connects through its
    // socket.
    ServerStack stack(app.runme());
    ASSERT_EQ(stack.Start().outcome, ServerStack::Outcome::Serving);
    ASSERT_FALSE(stack.DatabaseSocket().isEmpty());
    const QString committed = home.filePath("committed");
    const QString stop = home.filePath("stop");
    QProcess writer;
    // The writer inserts one row per loop and then writes its counter to a temporary file renamed
    // over committed, so a reader never sees a half-written number; it stops once the stop file
    // exists.
    writer.start(app.dir() + "/bin/apache/php",
                 phpWithMysqli(app.dir(), QString("$c = new mysqli('localhost', 'root', '', 'vantrel', 0, '%1');"
                                                  "for ($i = 1; !file_exists('%2'); $i++) {"
                                                  "  $c->query(\"INSERT INTO guestbook (name, message) VALUES ('writer', '$i')\");"
                                                  "  file_put_contents('%3.new', $i); rename('%3.new', '%3'); usleep(1000); }")
                                              .arg(stack.DatabaseSocket(), stop, committed)));
    ASSERT_TRUE(writer.waitForStarted());
    // Waits at most 100 times 50 ms, five seconds, for at least 20 committed rows.
    for (int i = 0; i < 100 && test::ReadAll(committed).toInt() < 20; ++i) {
        QThread::msleep(50);
    }
    // Rows committed before the build starts; the copy must hold at least these.
    const int before = test::ReadAll(committed).toInt();
    ASSERT_GE(before, 20);
    WriteBrandValues(settings, values);
    // Unlike build(), this passes the running stack's work folder, ini file and socket, so the
    // build copies the database of a live server.
    BuildRebrandedCopy(values,
                       {test::VantrelExe(), app.dir(), stack.WorkFolder, settings.BrandIniFile(), stack.MyIniFile,
                        stack.DatabaseSocket()},
                       [](const QString&) {});
    // A count above before shows the writer kept inserting while the build copied.
    const int after = test::ReadAll(committed).toInt();
    test::WriteAll(stop, "");
    writer.waitForFinished(10000);
    stack.Stop();
    EXPECT_GT(after, before) << "the writer went on during the build";

    // The copy's own server, on a socket of its own.
    const QString socket = home.filePath("copy.sock");
    const QString log = home.filePath("copy.log");
    QProcess server;
    // The copy's data folder is served by a separate server process with no defaults file and no
    // networking, logging to a file that is then checked for crash recovery.
    server.start(app.dir() + "/bin/mysql/bin/mysqld",
                 {"--no-defaults", "--datadir=" + output + "/data", "--socket=" + socket, "--skip-networking",
                  "--pid-file=" + home.filePath("copy.pid"), "--log-error=" + log, "--innodb-log-file-size=8M",
                  "--lc-messages-dir=" + app.dir() + "/bin/mysql/share", "--user=root"});
    ASSERT_TRUE(server.waitForStarted());
    // Waits at most 200 times 50 ms, ten seconds, for the copy's socket to appear.
    for (int i = 0; i < 200 && !QFileInfo(socket).exists(); ++i) {
        QThread::msleep(50);
    }
    QProcess count;
    count.start(app.dir() + "/bin/apache/php",
                phpWithMysqli(app.dir(), QString("$c = new mysqli('localhost', 'root', '', 'vantrel', 0, '%1');"
                                                 "echo $c->query(\"SELECT COUNT(*) FROM guestbook WHERE name = 'writer'\")"
                                                 "->fetch_row()[0];")
                                             .arg(socket)));
    count.waitForFinished(20000);
    const QByteArray rows = count.readAllStandardOutput().trimmed();
    server.terminate();
    server.waitForFinished(20000);
    // The copy holds at least as many writer rows as were committed before the build began.
    EXPECT_GE(rows.toInt(), before) << rows.toStdString();
    EXPECT_FALSE(test::ReadAll(log).contains("crash recovery")) << test::ReadAll(log).toStdString();
    EXPECT_FALSE(QDir(output + "/data.backup").exists());
    EXPECT_TRUE(QDir(output + "/data/mysql").exists());
}

// Without database files in the installation no data folder is made, yet the database programs
// under bin/mysql are still copied.
TEST_F(RebrandBuild, InstallationWithoutDatabaseFilesGivesNoDataFolder) {
    QDir(app.dir() + "/data/mysql").removeRecursively();
    build();
    EXPECT_FALSE(QDir(output + "/data").exists());
    EXPECT_TRUE(QDir(output + "/bin/mysql").exists());
}

} // namespace
