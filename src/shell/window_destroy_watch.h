#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vantrel {

// Tells when a window's native window is destroyed from outside (another program destroys the X
// window without asking it to close), so that the program can end as on a close instead of
// running on with nothing on the screen. A window that the toolkit itself destroys or recreates
// does not count.
class TWindowDestroyWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    TWindowDestroyWatch(QWidget* window, std::function<void()> destroyed);
    ~TWindowDestroyWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_; // gone at the program's end
    std::function<void()> destroyed_;
};

} // namespace vantrel
