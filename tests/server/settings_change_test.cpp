/*
 * Tests how a program copy is placed before it starts a settings change. The first test checks
 * that UniqueTempFileName reuses a name until a file of that name is held open, and that
 * MakeSetupCopy takes the same free name and gives the copy owner-only permissions. The second
 * checks that SetupCopyFolders always lists the work directory, and adds XDG_RUNTIME_DIR only when
 * it is set. The last checks that StartSettingsChange skips a noexec folder and replaces a planted
 * link.
 */
#include "config/directories.h"
#include "config/errors.h"
#include "server/settings_change.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace vantrel;

namespace {

TEST(UniqueTempFileName, SkipsOnlyNamesThatAreHeldOpen) {
    QTemporaryDir temp;
    // The expected names below sit under this folder, so every name is looked up there.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString first = temp.filePath("vtrl_cmd0.tmp");
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", {}, ".tmp", 0), first);
    test::WriteAll(first, "an earlier copy, no longer running");
    // A file that exists but is not open does not block its name.
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", {}, ".tmp", 0), first);
    // A missing folder as the second argument still gives the name under TMPDIR.
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", temp.filePath("missing"), ".tmp", 0), first);

    QFile held(first);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", {}, ".tmp", 0), temp.filePath("vtrl_cmd1.tmp"));

    // With index 0 still held open, the copy takes index 1.
    const QString copy = TSysKit::MakeSetupCopy(test::TestChildExe(), temp.path());
    EXPECT_EQ(copy, temp.filePath("vtrl_cmd1.tmp"));
    EXPECT_EQ(test::ReadAll(copy), test::ReadAll(test::TestChildExe()));
    // The mask 0x0077 keeps only the group and other bits, so all of them must be clear.
    EXPECT_EQ(QFile::permissions(copy) & 0x0077, 0) << "the copy is this user's alone";
    EXPECT_TRUE(QFile::permissions(copy) & QFile::WriteOwner);
    qunsetenv("TMPDIR");
}

// The copy never goes to the shared temporary folder: only to folders of this user's, the work
// directory first.
TEST(SettingsChange, CopyFoldersAreTheUsersOwn) {
    // Saved so the test can restore the caller's value at the end.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(TSysKit::SetupCopyFolders("/opt/app/runme"), QStringList{TSysKit::WorkDirOf("/opt/app/runme")});
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(TSysKit::SetupCopyFolders("/opt/app/runme"),
              (QStringList{TSysKit::WorkDirOf("/opt/app/runme"), "/run/user/1000"}));
    qputenv("XDG_RUNTIME_DIR", runtime);
}

// A folder mounted noexec cannot run the copy: the next folder is tried, and with none left the
// change is refused with a message; a link planted under the copy's name is replaced, never
// followed.
TEST(SettingsChange, ACopyThatCannotRunIsDetected) {
    QTemporaryDir scratch;
    const QString noexec = scratch.filePath("noexec");
    const QString good = scratch.filePath("good");
    QDir().mkpath(noexec);
    QDir().mkpath(good);
    // Mounting needs privilege, and without it ASSERT stops the test here.
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(noexec).constData(), "tmpfs", MS_NOEXEC, "size=64m"), 0);
    struct Unmount {
        QByteArray path;
        // MNT_DETACH unmounts even if a file is still open inside.
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(noexec)};
    const QString settings = scratch.filePath("Config.ini");
    test::WriteAll(settings, "[INI]\r\nport=8090\r\n");
    const QString victim = scratch.filePath("victim");
    // The link's target does not exist, so a write through the link would create victim.
    ASSERT_TRUE(QFile::link(victim, good + "/vtrl_cmd0.tmp"));

    EXPECT_THROW(TSysKit::StartSettingsChange(test::TestChildExe(), settings, {noexec}), Exception);
    // The failed attempt leaves no copy behind.
    EXPECT_TRUE(QDir(noexec).isEmpty());
    const TSysKit::ProcessId started = TSysKit::StartSettingsChange(test::TestChildExe(), settings, {noexec, good});
    EXPECT_NE(started, 0u);
    EXPECT_TRUE(QDir(noexec).isEmpty());
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_FALSE(QFileInfo(good + "/vtrl_cmd0.tmp").isSymLink());
    // The settings go beside the copy under its name plus .ini, with their CRLF bytes unchanged.
    EXPECT_EQ(test::ReadAll(good + "/vtrl_cmd0.tmp.ini"), "[INI]\r\nport=8090\r\n");
}

} // namespace
