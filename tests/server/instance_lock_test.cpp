#include "server/instance_lock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A shared temporary folder (as /tmp is) and no runtime folder: where the lock falls back to.
class SharedTempFolder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ::chmod(QFile::encodeName(folder_.path()).constData(), 01777);
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        savedTemp_ = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    }
    void TearDown() override {
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qputenv("TMPDIR", savedTemp_);
    }
    QTemporaryDir folder_;
    QByteArray savedRuntime_;
    QByteArray savedTemp_;
};

// Another user (the tests run as root, which can become one) takes the lock of the same
// installation first; this user still gets their own.
TEST_F(SharedTempFolder, EachUserHasTheirOwnLock) {
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        char got = ::setgid(65534) == 0 && ::setuid(65534) == 0 && TSysKit::AcquireInstanceMutex("same") ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &got, 1);
        n = ::read(done[0], &got, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y') << "the other user could not take their lock";
    EXPECT_TRUE(TSysKit::AcquireInstanceMutex("same"));
    EXPECT_FALSE(TSysKit::AcquireInstanceMutex("same")) << "the lock is still one per user";
    [[maybe_unused]] ssize_t n = ::write(done[1], "x", 1);
    ::waitpid(other, nullptr, 0);
}

// A link planted where the lock file goes neither creates its target nor counts as the lock.
TEST_F(SharedTempFolder, ALinkInPlaceOfTheLockIsRefused) {
    const QString target = folder_.filePath("victim");
    ASSERT_TRUE(QFile::link(target, TSysKit::InstanceLockPath("linked")));
    EXPECT_FALSE(TSysKit::AcquireInstanceMutex("linked"));
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
