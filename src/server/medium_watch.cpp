/*
 * Checks whether a path's medium can still be read, and watches the mount table so that gone is
 * emitted once when a change leaves the watched file unreadable. The check runs only when the
 * mount table changes, not on a timer.
 */
#include "medium_watch.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

bool TSysKit::IsVolumeReadable(const QString& path) {
    const QString trimmed = path.trimmed();
    DIR* folder = ::opendir(QFile::encodeName(QFileInfo(trimmed).absolutePath()).constData());
    if (!folder) {
        return false;
    }
    // The folder counts only when at least one entry can be read from it, not merely opened.
    const bool listed = ::readdir(folder) != nullptr;
    ::closedir(folder);
    struct stat status {};
    return listed && ::stat(QFile::encodeName(trimmed).constData(), &status) == 0;
}

namespace vantrel {

TMediumWatch::TMediumWatch(const QString& file, QObject* parent)
    : QObject(parent), file_(file), mounts_(::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC)) {
    // Without the mount table open, no notifier exists and gone is never emitted.
    if (!mounts_.valid()) {
        return;
    }
    // The kernel flags the mount table as exceptional (POLLPRI) whenever it changes.
    notifier_ = new QSocketNotifier(mounts_.get(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // The notifier keeps firing on later changes, and reported_ keeps gone to a single
        // emission.
        if (!reported_ && !TSysKit::IsVolumeReadable(file_)) {
            reported_ = true;
            emit gone();
        }
    });
}

} // namespace vantrel
