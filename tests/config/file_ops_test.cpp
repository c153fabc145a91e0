/*
 * Checks the file helpers on a scratch folder: copying trees over existing files, read-only flags
 * on whole trees, deletes, the in-use test, whole-file read and write with their error texts, and
 * the CD test. Read-only files appear throughout, because each helper must handle them: copies
 * land over them, deletes remove them, and a read-only file counts as in use. The CD test runs in
 * a forked child with its own mount namespace, so the read-only bind mount it makes never reaches
 * the rest of the system.
 */
#include "config/errors.h"
#include "config/file_ops.h"
#include "server/process_control.h"
#include "server/show_state.h"
#include "test_paths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace TSysKit;
using vantrel::test::ReadAll;
using vantrel::test::WriteAll;

namespace {

// lstat reports a link itself, not its target; a path that cannot be read gives 0, which looks
// like no permission bits at all.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// ASSERT_EQ inside a void helper only ends this helper on failure; the calling test goes on.
void chmodPath(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class FileOpsTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // bin/ with a nested folder, a dot file and a read-only file, like a tree copied from a CD.
    QString makeTree() {
        const QString bin = path("src/bin");
        EXPECT_TRUE(QDir().mkpath(bin + "/apache/modules"));
        EXPECT_TRUE(WriteAll(bin + "/apache/httpd.conf", "new conf"));
        EXPECT_TRUE(WriteAll(bin + "/apache/modules/.hidden", "dot"));
        EXPECT_TRUE(WriteAll(bin + "/Favorites.ini", "[URLS]"));
        chmodPath(bin + "/Favorites.ini", 0444);
        return bin;
    }
};

// ShellCopy of a folder puts the folder itself inside the target (src/bin lands as work/bin) and
// overwrites a read-only, longer file there with the new contents, while files only in the target
// stay.
TEST_F(FileOpsTest, ShellCopyCopiesIntoTheFolderOverExistingFiles) {
    const QString bin = makeTree();
    const QString work = path("work");
    ASSERT_TRUE(QDir().mkpath(work + "/bin/apache"));
    ASSERT_TRUE(WriteAll(work + "/bin/apache/httpd.conf", "an older and longer configuration"));
    chmodPath(work + "/bin/apache/httpd.conf", 0444);
    ASSERT_TRUE(WriteAll(work + "/bin/keep.txt", "kept"));

    ShellCopy(bin, work);
    EXPECT_EQ(ReadAll(work + "/bin/apache/httpd.conf"), "new conf");
    EXPECT_EQ(ReadAll(work + "/bin/apache/modules/.hidden"), "dot");
    EXPECT_EQ(ReadAll(work + "/bin/keep.txt"), "kept");

    // Copying one file into a folder that does not exist yet creates the folder first.
    ShellCopy(bin + "/Favorites.ini", path("new/folder"));
    EXPECT_EQ(ReadAll(path("new/folder/Favorites.ini")), "[URLS]");
    ShellCopy(path("no-such-thing"), work); // silent
}

TEST_F(FileOpsTest, TreeReadOnlyFlagReachesEveryEntryIncludingDotFiles) {
    const QString bin = makeTree();
    ASSERT_TRUE(SetTreeReadOnly(bin, true));
    for (const QString& entry :
         {bin, bin + "/apache", bin + "/apache/modules/.hidden", bin + "/Favorites.ini"}) {
        // 0222 is every write bit, so owner, group and others must all lose write access.
        EXPECT_EQ(modeOf(entry) & 0222, 0u) << entry.toStdString();
    }
    ASSERT_TRUE(SetTreeReadOnly(bin, false));
    for (const QString& entry :
         {bin, bin + "/apache", bin + "/apache/modules/.hidden", bin + "/Favorites.ini"}) {
        // Clearing the flag is checked only for the owner's write bit.
        EXPECT_NE(modeOf(entry) & S_IWUSR, 0u) << entry.toStdString();
    }
    // A missing root reports failure instead of doing nothing silently.
    EXPECT_FALSE(SetTreeReadOnly(path("missing"), false));
}

TEST_F(FileOpsTest, DeletesAreFinalAndTellFilesFromFolders) {
    const QString bin = makeTree();
    SetTreeReadOnly(bin, true);

    // DeleteFileIfExists returns true for a folder and for a missing path but removes neither.
    EXPECT_TRUE(DeleteFileIfExists(bin)); // a folder is not a file
    EXPECT_TRUE(QFileInfo(bin).isDir());
    EXPECT_TRUE(DeleteFileIfExists(path("missing.txt")));

    // Blanks and tabs around the path are trimmed, and the read-only folder is removed with
    // everything in it.
    DeletePath("  " + bin + "/apache \t");
    EXPECT_FALSE(QFileInfo::exists(bin + "/apache"));
    EXPECT_TRUE(DeleteFileIfExists(bin + "/Favorites.ini"));
    EXPECT_FALSE(QFileInfo::exists(bin + "/Favorites.ini"));
    ShellDelete(path("src"));
    EXPECT_FALSE(QFileInfo::exists(path("src")));
}

// IsFileInUse is true while the file is open here or in another process, while it is read-only, or
// while it runs as a program; a missing path and a folder are never in use.
TEST_F(FileOpsTest, FileInUseMeansReadOnlyHeldOpenOrRunning) {
    const QString file = path("data.bin");
    ASSERT_TRUE(WriteAll(file, "x"));
    EXPECT_FALSE(IsFileInUse(file));
    EXPECT_FALSE(IsFileInUse(path("missing")));
    EXPECT_FALSE(IsFileInUse(dir.path()));

    {
        QFile holder(file);
        ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
        EXPECT_TRUE(IsFileInUse(file));
    }
    EXPECT_FALSE(IsFileInUse(file));

    // Another process that reads or writes it, as the only one that holds it open.
    for (const bool writes : {false, true}) {
        QProcess holder;
        writes ? holder.setStandardOutputFile(file, QIODevice::Append) : holder.setStandardInputFile(file);
        holder.start("sleep", {"10"});
        ASSERT_TRUE(holder.waitForStarted());
        EXPECT_TRUE(IsFileInUse(file)) << (writes ? "writer" : "reader");
        holder.kill();
        holder.waitForFinished();
        EXPECT_FALSE(IsFileInUse(file)) << (writes ? "writer" : "reader");
    }

    chmodPath(file, 0444);
    EXPECT_TRUE(IsFileInUse(file));

    const QString program = path("child");
    ASSERT_TRUE(QFile::copy(vantrel::test::TestChildExe(), program));
    // RunProgram returns 0 on failure, so a nonzero id means the copied child is running from
    // program.
    const ProcessId id = RunProgram(program, {"sleep", "10000"}, {}, SW_SHOWNORMAL);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(IsFileInUse(program));
    EXPECT_TRUE(KillProcess(id));
    EXPECT_FALSE(IsFileInUse(program));
}

TEST_F(FileOpsTest, WholeFilesTravelByteForByte) {
    const QByteArray executable = ReadFileText(vantrel::test::VantrelExe());
    // Over 100000 bytes makes sure a large binary file, not a short text, makes the round trip.
    ASSERT_GT(executable.size(), 100000);
    const QString copy = path("copy");
    ASSERT_TRUE(WriteAll(copy, QByteArray(executable.size() + 5000, 'z'))); // longer: must be emptied first
    WriteFileText(copy, executable);
    EXPECT_EQ(ReadAll(copy), executable);
}

// Error messages quote the path and then add the system's reason after a full stop.
TEST_F(FileOpsTest, ReadAndWriteErrorsNameTheFileAndTheReason) {
    try {
        ReadFileText(path("missing.txt"));
        FAIL();
    } catch (const vantrel::Exception& error) {
        EXPECT_EQ(error.message(),
                  "Cannot open file \"" + path("missing.txt") + "\". No such file or directory");
    }
    try {
        WriteFileText(path("no/such/dir.txt"), "x");
        FAIL();
    } catch (const vantrel::Exception& error) {
        EXPECT_EQ(error.message(),
                  "Cannot create file \"" + path("no/such/dir.txt") + "\". No such file or directory");
    }
}

// Setting the flag clears every write bit (0664 becomes 0444), but clearing it restores only the
// owner's (0444 becomes 0644).
TEST_F(FileOpsTest, ReadOnlyAttributeIsTheWriteBits) {
    const QString file = path("f");
    ASSERT_TRUE(WriteAll(file, "x"));
    chmodPath(file, 0664);
    ASSERT_TRUE(SetReadOnlyAttribute(file, true));
    EXPECT_EQ(modeOf(file), 0444u);
    ASSERT_TRUE(SetReadOnlyAttribute(file, false));
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_FALSE(SetReadOnlyAttribute(path("missing"), false));
}

// A folder on a read-only mount counts as a CD; checked in a mount namespace of its own.
TEST_F(FileOpsTest, ReadOnlyMountCountsAsCdRom) {
    EXPECT_FALSE(IsCdRomDrive(dir.path()));
    const QByteArray folder = QFile::encodeName(dir.path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Private propagation on / keeps the bind mount inside the child's namespace; any failed
        // step exits 3 so it is not mistaken for a wrong answer.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::_exit(3);
        }
        ::_exit(IsCdRomDrive(dir.path()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3 means the read-only mount could not be made";
}

} // namespace
