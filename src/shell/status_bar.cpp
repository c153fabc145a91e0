/*
 * Lays out a fixed-height bar of three panels side by side at absolute positions. Each panel is a
 * sunken frame that holds a plain-text label. Panels are addressed by index 0 to 2; setPanelWidths
 * places them from left to right, and the text and frame setters act on one panel.
 */
#include "status_bar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantrel {

TStatusBar::TStatusBar(QWidget* parent) : QFrame(parent) {
    setFixedHeight(Height);
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QFrame(this);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        labels_[i] = new QLabel(panels_[i]);
        // Plain text keeps text that looks like markup from being rendered.
        labels_[i]->setTextFormat(Qt::PlainText);
        auto* layout = new QHBoxLayout(panels_[i]);
        layout->setContentsMargins(3, 0, 3, 0);
        layout->addWidget(labels_[i]);
    }
    setPanelWidths(50, 50, 50);
}

void TStatusBar::setPanelWidths(int first, int second, int third) {
    const int widths[3] = {first, second, third};
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        // A negative width is drawn as 0 but still moves the next panel: widths 100, -20 and 50
        // place the panels at x 0, 100 and 80.
        panels_[i]->setGeometry(x, 0, std::max(0, widths[i]), Height);
        x += widths[i];
    }
}

QRect TStatusBar::panelRect(int index) const {
    // The index is not checked; only 0 to 2 are valid.
    return panels_[index]->geometry();
}

void TStatusBar::setText(int panel, const QString& text) {
    labels_[panel]->setText(text);
}

QString TStatusBar::text(int panel) const {
    return labels_[panel]->text();
}

void TStatusBar::setPanelLowered(int panel, bool lowered) {
    // Flat means no frame at all; the sunken shadow set in the constructor is kept for when the
    // panel is lowered again.
    panels_[panel]->setFrameShape(lowered ? QFrame::Panel : QFrame::NoFrame);
}

} // namespace vantrel
