#pragma once

#include "../config/unique_fd.h"

#include <QObject>

class QSocketNotifier;

namespace TSysKit {

// Whether the medium holding the path can still be read: the path's folder can be listed and the
// path itself is there.
bool IsVolumeReadable(const QString& path);

} // namespace TSysKit

namespace vantrel {

// Watches the mount table (the device changes of the desktop); when it changes and the medium
// that holds the file can no longer be read (a CD ejected, a USB stick pulled), reports it once.
class TMediumWatch : public QObject {
    Q_OBJECT
public:
    explicit TMediumWatch(const QString& file, QObject* parent = nullptr);

signals:
    void gone();

private:
    QString file_;
    UniqueFd mounts_;
    QSocketNotifier* notifier_ = nullptr;
    bool reported_ = false;
};

} // namespace vantrel
