/*
 * Checks IniRead, IniWrite and their neighbours on real files in a scratch folder: missing files
 * read empty and are never created by reads or deletes, writes create sections and keys with CRLF
 * line ends, a failed write raises, and each write replaces the file whole while keeping its mode,
 * so a writer killed mid-way leaves either the old file or the new one.
 */
#include "config/errors.h"
#include "config/ini_file.h"
#include "test_paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TSysKit;
using vantrel::test::ReadAll;
using vantrel::test::WriteAll;

namespace {

class IniFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated) {
    const QString file = path("none.ini");
    // Both readers give an empty string for a missing file, and IniDeleteKey on it does not create
    // it.
    EXPECT_EQ(IniRead(file, "INI", "port"), "");
    EXPECT_EQ(IniReadIfExists(file, "INI", "port"), "");
    IniDeleteKey(file, "INI", "port");
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(IniFileTest, WritesCreateReplaceAndReadBack) {
    const QString file = path("Config.ini");
    // Quotes are written as given and stripped on reading, and section and key names match
    // regardless of case, as the read of "ini"/"TITLE" shows.
    IniWrite(file, "INI", "title", "\" My Site \"");
    IniWrite(file, "INI", "port", "80");
    IniWrite(file, "INI", "port", "8080");
    IniWrite(file, "mysqld", "bind-address", "127.0.0.1");
    EXPECT_EQ(
        ReadAll(file),
        QByteArray("[INI]\r\ntitle=\" My Site \"\r\nport=8080\r\n[mysqld]\r\nbind-address=127.0.0.1\r\n"));
    EXPECT_EQ(IniRead(file, "ini", "TITLE"), " My Site ");
    // IniSectionKeys appends to the array it is given and never removes duplicates, so two calls
    // on the same section list its keys twice after "existing".
    TStringArray keys{"existing"};
    IniSectionKeys(file, "INI", keys);
    IniSectionKeys(file, "INI", keys);
    EXPECT_EQ(keys, (TStringArray{"existing", "title", "port", "title", "port"}));
}

TEST_F(IniFileTest, WriteThatCannotHappenRaisesAndLeavesNoFile) {
    // The folder does not exist, so the write fails and names the file in the error.
    const QString file = path("missing-folder/Config.ini");
    try {
        IniWrite(file, "INI", "port", "80");
        FAIL() << "no error raised";
    } catch (const vantrel::Exception& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + file);
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(IniFileTest, WriteKeepsTheFileModeAndReplacesTheFileWhole) {
    const QString file = path("Brand.ini");
    ASSERT_TRUE(WriteAll(file, "[INI]\nport=80\n"));
    ::chmod(QFile::encodeName(file).constData(), 0640);
    IniWrite(file, "INI", "port", "81");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only Brand.ini remains, so whatever the write used on the way has been removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Brand.ini"}); // no temporary file left
}

// A writer killed at any moment leaves either the old or the new file, never a mix.
TEST_F(IniFileTest, KilledWriterLeavesOldOrNewFile) {
    const QString file = path("crash.ini");
    // Values of 200000 characters make each write long enough that a kill often lands while it is
    // in progress.
    const QString oldValue(200000, QLatin1Char('o'));
    const QString newValue(200000, QLatin1Char('n'));
    IniWrite(file, "INI", "v", oldValue);
    const QByteArray oldFile = "[INI]\r\nv=" + oldValue.toLatin1() + "\r\n";
    const QByteArray newFile = "[INI]\r\nv=" + newValue.toLatin1() + "\r\n";
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child alternates the two values forever and never returns; only SIGKILL ends it.
            for (;;) {
                IniWrite(file, "INI", "v", newValue);
                IniWrite(file, "INI", "v", oldValue);
            }
        }
        ::usleep(static_cast<useconds_t>(1000 + round * 700));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray bytes = ReadAll(file);
        EXPECT_TRUE(bytes == oldFile || bytes == newFile)
            << "round " << round << ": " << bytes.size() << " bytes";
    }
}

} // namespace
