/*
 * Sizes and centres a window on the primary screen so that its frame plus its client area match a
 * given size. PlaceCentredWhole centres the window at once with no frame. A timer owned by the
 * window then polls every 20 ms until frame margins appear or one second has passed while the
 * window was visible, and centres again with those margins.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <QWidget>
#include <QWindow>

namespace vantrel {
namespace {

constexpr int FrameCheckMs = 20;
constexpr int FrameWaitLimitMs = 1000; // after the window is shown

void centre(QWidget* window, QSize whole, QMargins frame) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // For example, an 800x600 whole with 10-pixel margins on each side gives a 780x580 client
    // area.
    window->resize(whole.shrunkBy(frame));
    // A window's position is its frame's.
    window->move(screen.x() + (screen.width() - whole.width()) / 2, screen.y() + (screen.height() - whole.height()) / 2);
}

} // namespace

void PlaceCentredWhole(QWidget* window, QSize whole) {
    centre(window, whole, {});
    auto* check = new QTimer(window);
    auto waited = std::make_shared<int>(0);
    QObject::connect(check, &QTimer::timeout, window, [window, whole, check, waited] {
        // Ticks before the window is shown do not count toward the limit.
        if (!window->isVisible() || !window->windowHandle()) {
            return;
        }
        const QMargins frame = window->windowHandle()->frameMargins();
        *waited += FrameCheckMs;
        if (!frame.isNull() || *waited >= FrameWaitLimitMs) {
            check->deleteLater();
            if (!frame.isNull()) {
                centre(window, whole, frame);
            }
        }
    });
    check->start(FrameCheckMs);
}

} // namespace vantrel
