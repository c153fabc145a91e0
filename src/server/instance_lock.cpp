#include "instance_lock.h"

#include "../config/directories.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TSysKit {

QString RuntimeDir() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? TempDir() : runtime;
}

QString InstanceLockPath(const QString& name) {
    // The user's id in the name: in a shared temporary folder, one user's lock file must not keep
    // another user from running the same installation.
    return RuntimeDir() + QLatin1Char('/') + name + QStringLiteral("-%1.lock").arg(::geteuid());
}

bool AcquireInstanceMutex(const QString& name) {
    const QByteArray path = QFile::encodeName(InstanceLockPath(name));
    // Never through a link, and only a file of this user's: another user's symlink or file must not
    // make the program create, truncate or lock something else.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || !S_ISREG(info.st_mode) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true; // the descriptor stays open, and the lock held, until the process ends
}

} // namespace TSysKit
