#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vantrel::test {

// Every text of the dialog shows whole: no label, check box or button is narrower than its text,
// and none runs into the next widget on its row, out of its box or past the dialog's edge.
inline void ExpectTextsShowWhole(QDialog* dialog) {
    const QList<QWidget*> children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* widget : children) {
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.isEmpty() || !widget->isVisible()) {
            continue;
        }
        const std::string name = widget->objectName().toStdString() + " \"" + text.toStdString() + "\"";
        EXPECT_GE(widget->width(), widget->sizeHint().width()) << name;
        EXPECT_LT(widget->geometry().right(), dialog->width()) << name;
        if (qobject_cast<const QPushButton*>(widget)) {
            continue;
        }
        for (QWidget* other : children) {
            if (other == widget || !other->isVisible()) {
                continue;
            }
            const QRect own = widget->geometry();
            const QRect place = other->geometry();
            if (other->metaObject() == &QFrame::staticMetaObject) {
                if (place.contains(own.topLeft())) {
                    EXPECT_LT(own.right(), place.right()) << name << " leaves " << other->objectName().toStdString();
                }
            } else if (place.left() > own.left() && place.top() < own.bottom() && place.bottom() > own.top()) {
                EXPECT_LT(own.right(), place.left()) << name << " runs into " << other->objectName().toStdString();
            }
        }
    }
}

// The widget stands at its designed place, scaled as the dialog was (to a pixel's rounding).
inline void ExpectPlacedAt(const QWidget* widget, const QRect& designed, double scale) {
    const QRect place = widget->geometry();
    const std::string name = widget->objectName().toStdString();
    EXPECT_NEAR(place.x(), designed.x() * scale, 1.5) << name;
    EXPECT_NEAR(place.y(), designed.y() * scale, 1.5) << name;
    EXPECT_NEAR(place.width(), designed.width() * scale, 1.5) << name;
    EXPECT_NEAR(place.height(), designed.height() * scale, 1.5) << name;
}

} // namespace vantrel::test
