/*
 * Enlarges a dialog whose hand-placed widgets no longer fit its font. FitDialogToItsFont first
 * sizes text labels and check boxes to their text. neededScale then finds the largest ratio by
 * which any text or edit control lacks room. When that ratio is above 1, every direct child's
 * geometry and the dialog's fixed size are multiplied by it, rounding up. Only direct children are
 * examined.
 */
#include "dialog_fit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

constexpr int Gap = 4; // kept free before a neighbour or an edge

QString textOf(const QWidget* widget) {
    // Word-wrapped labels give no text, so they are neither resized nor measured.
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->wordWrap()) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// A plain frame draws a box around others; it is no neighbour of what lies inside it.
bool isBox(const QWidget* widget) {
    // Only exact QFrame instances count, not labels or other subclasses.
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// Where the widget's text must end: before the next widget on its row, inside its box, inside
// the dialog.
int rightLimit(const QWidget* widget, const QList<QWidget*>& children, int dialogWidth) {
    int limit = dialogWidth - Gap;
    const QRect own = widget->geometry();
    for (const QWidget* other : children) {
        if (other == widget || !other->isVisibleTo(widget->parentWidget())) {
            continue;
        }
        const QRect place = other->geometry();
        if (isBox(other)) {
            if (place.contains(own.topLeft())) {
                limit = std::min(limit, place.right() - Gap);
            }
        } else if (place.left() > own.left() && place.top() < own.bottom() && place.bottom() > own.top()) {
            limit = std::min(limit, place.left() - Gap);
        }
    }
    return limit;
}

double neededScale(const QList<QWidget*>& children, int dialogWidth) {
    double scale = 1.0;
    for (QWidget* widget : children) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPushButton*>(widget)) {
            // Edit controls and push buttons need at least their minimum hint's height. For
            // example, a 21-pixel button that needs 25 gives 25 / 21, about 1.19.
            scale = std::max(scale, double(widget->minimumSizeHint().height()) / std::max(1, widget->height()));
        }
        if (textOf(widget).isEmpty()) {
            continue;
        }
        // A push button's text must fit its own width; other texts may run on up to the next
        // neighbour.
        const int available = qobject_cast<QPushButton*>(widget)
                                  ? widget->width()
                                  : rightLimit(widget, children, dialogWidth) - widget->x();
        // std::max(1, ...) keeps zero or negative room from dividing by zero.
        scale = std::max(scale, double(widget->sizeHint().width()) / std::max(1, available));
    }
    return scale;
}

int scaled(int value, double scale) {
    // Rounds up; for example, 74 at a scale of 1.19 is 88.06, which gives 89.
    return int(std::ceil(value * scale));
}

} // namespace

void FitDialogToItsFont(QDialog* dialog) {
    const QList<QWidget*> children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* widget : children) {
        // Labels and check boxes take their text's size, as their placing gave them.
        if (!qobject_cast<QPushButton*>(widget) && !textOf(widget).isEmpty()) {
            widget->resize(widget->sizeHint());
        }
    }
    const double scale = neededScale(children, dialog->width());
    // Nothing moves when every text and control already fits.
    if (scale <= 1.0) {
        return;
    }
    for (QWidget* widget : children) {
        const QRect place = widget->geometry();
        widget->setGeometry(scaled(place.x(), scale), scaled(place.y(), scale), scaled(place.width(), scale),
                            scaled(place.height(), scale));
        if (!qobject_cast<QPushButton*>(widget) && !textOf(widget).isEmpty()) {
            // Texts are fitted to their hint again after scaling, keeping at least the scaled
            // height.
            widget->resize(widget->sizeHint().expandedTo(QSize(0, widget->height())));
        }
    }
    dialog->setFixedSize(scaled(dialog->width(), scale), scaled(dialog->height(), scale));
}

} // namespace vantrel
