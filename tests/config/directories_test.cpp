/*
 * Checks the path helpers: the executable's own path and folder, expansion from the application
 * folder, MD5 hex digests, the per-user work folder and its mode, the temporary folder, and the
 * PHPRC and OS_LANGUAGE variables.
 */
#include "config/directories.h"
#include "config/environment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace TSysKit;

namespace {

TEST(Directories, AppPathAndAppDirNameTheExecutablesFolder) {
    // canonicalFilePath resolves the /proc link, so ExePath must return the resolved path and not
    // the link.
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    const QString folder = QFileInfo(exe).path();
    EXPECT_EQ(ExePath(), exe);
    EXPECT_EQ(AppDir(), folder);
    EXPECT_EQ(AppPath(), folder + "/");
}

TEST(Directories, ExpandFromAppDirCountsFromTheApplicationDirectory) {
    // Starting from / shows the expansion ignores the current folder, and the next check shows
    // ExpandFromAppDir leaves the current folder at AppDir afterwards.
    QDir::setCurrent("/");
    EXPECT_EQ(ExpandFromAppDir("bin/../www/./index.php"), AppDir() + "/www/index.php");
    EXPECT_EQ(QDir::currentPath(), AppDir());
    EXPECT_EQ(ExpandFromAppDir("/etc/../usr"), "/usr");
}

TEST(Directories, Md5HexIsLowerCaseRfc1321) {
    EXPECT_EQ(Md5Hex(QByteArray()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex(QString("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ProgramHash(), Md5Hex(ExePath()));
}

TEST(Directories, WorkDirDependsOnUserAndPathOnly) {
    const QString base = "/data/vantrel";
    const QString a = WorkDirFor(base, "alice", "/media/cd/runme");
    EXPECT_EQ(a, WorkDirFor(base, "alice", "/media/cd/runme"));
    EXPECT_EQ(a, WorkDirFor(base, TrimBlanksAndControls("alice \t\r\n"), "/media/cd/runme"));
    EXPECT_NE(a, WorkDirFor(base, "bob", "/media/cd/runme"));
    EXPECT_NE(a, WorkDirFor(base, "alice", "/media/usb/runme"));
    // The hash input is the user, one slash, then the path: for alice and /media/cd/runme that is
    // "alice//media/cd/runme".
    EXPECT_EQ(a, base + "/" + Md5Hex(QString("alice//media/cd/runme")));
}

TEST(Directories, WorkDirIsPrivateAndComesBackWhenDeleted) {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString dir = WorkDir();
    // WorkDir lives under XDG_DATA_HOME/vantrel and hashes UserName and ExePath the same way
    // WorkDirFor does.
    EXPECT_EQ(dir, data.path() + "/vantrel/" + Md5Hex(UserName() + "/" + ExePath()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(QDir(dir).removeRecursively());
    // Deleting the folder is not fatal: the next call creates it again at the same path.
    EXPECT_EQ(WorkDir(), dir);
    EXPECT_TRUE(QFileInfo(dir).isDir());
    qunsetenv("XDG_DATA_HOME");
}

TEST(Directories, TempDirHasNoTrailingSlash) {
    // Doubled trailing slashes are all dropped; with TMPDIR unset the result is /tmp.
    qputenv("TMPDIR", "/var/tmp//");
    EXPECT_EQ(TempDir(), "/var/tmp");
    qunsetenv("TMPDIR");
    EXPECT_EQ(TempDir(), "/tmp");
}

TEST(Environment, PhpRcDefaultsToTheWorkDirAndLanguageIsNamed) {
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    ASSERT_TRUE(SetPhpRc());
    EXPECT_EQ(qEnvironmentVariable("PHPRC"), WorkDir());
    ASSERT_TRUE(SetPhpRc("/srv/site"));
    EXPECT_EQ(qEnvironmentVariable("PHPRC"), "/srv/site");
    ASSERT_TRUE(SetOsLanguage());
    EXPECT_FALSE(qEnvironmentVariable("OS_LANGUAGE").isEmpty());
    EXPECT_EQ(qEnvironmentVariable("OS_LANGUAGE"), SystemLanguageName());
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
