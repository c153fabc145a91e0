/*
 * A plain widget serving as a toolbar: buttons and spacer widgets of one fixed height are kept in
 * items_ in the order added and positioned by hand. showItemsBefore hides a tail of the items (0
 * hides all of them), and autoSize then packs the visible ones left to right and sizes the bar to
 * fit them.
 */
#include "flat_toolbar.h"

#include <QToolButton>

namespace vantrel {

TFlatToolBar::TFlatToolBar(QSize buttonSize, QWidget* parent) : QWidget(parent), buttonSize_(buttonSize) {}

QToolButton* TFlatToolBar::addButton(const QString& objectName, const QString& caption, const QIcon& icon,
                                     QSize iconSize, Qt::ToolButtonStyle style) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(iconSize);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(buttonSize_);
    items_.append(button);
    return button;
}

void TFlatToolBar::addSeparator(int width) {
    auto* separator = new QWidget(this);
    separator->setFixedSize(width, buttonSize_.height());
    items_.append(separator);
}

void TFlatToolBar::showItemsBefore(int index) {
    for (int i = 0; i < items_.size(); ++i) {
        items_[i]->setVisible(i < index);
    }
}

void TFlatToolBar::autoSize() {
    int x = 0;
    for (QWidget* item : items_) {
        // isHidden rather than isVisible, so the packing works while the bar itself is not yet
        // shown.
        if (!item->isHidden()) {
            item->move(x, 0);
            x += item->width();
        }
    }
    resize(x, buttonSize_.height());
}

} // namespace vantrel
