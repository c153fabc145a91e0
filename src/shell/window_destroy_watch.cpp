#include "window_destroy_watch.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace vantrel {

TWindowDestroyWatch::TWindowDestroyWatch(QWidget* window, std::function<void()> destroyed)
    : window_(window), destroyed_(std::move(destroyed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TWindowDestroyWatch::~TWindowDestroyWatch() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TWindowDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    const QWindow* native = window_ ? window_->windowHandle() : nullptr;
    if (!native || !native->handle() || destroy->window != native->winId()) {
        return false;
    }
    // When the toolkit destroys or recreates the window itself, its own handle has gone or changed
    // by the time the event loop comes back; a window destroyed from outside keeps its old one.
    const WId id = native->winId();
    QTimer::singleShot(0, this, [this, id] {
        const QWindow* now = window_ ? window_->windowHandle() : nullptr;
        if (now && now->handle() && now->winId() == id) {
            destroyed_();
        }
    });
    return false;
}

} // namespace vantrel
