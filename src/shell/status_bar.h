#pragma once

#include <QFrame>

class QLabel;

namespace vantrel {

// A status bar of three panels whose widths the window sets; panel 1 can carry a widget.
class TStatusBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int Height = 21;
    explicit TStatusBar(QWidget* parent);

    void setPanelWidths(int first, int second, int third);
    QRect panelRect(int index) const;
    void setText(int panel, const QString& text);
    QString text(int panel) const;
    // Panel 1 drawn sunken, or flat while the progress bar covers it.
    void setPanelLowered(int panel, bool lowered);

private:
    QFrame* panels_[3];
    QLabel* labels_[3];
};

} // namespace vantrel
