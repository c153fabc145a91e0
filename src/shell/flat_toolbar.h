#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

namespace vantrel {

// A flat toolbar that lays its buttons and separators out from the left and, when sized
// automatically, takes exactly the width of what is visible.
class TFlatToolBar : public QWidget {
    Q_OBJECT
public:
    TFlatToolBar(QSize buttonSize, QWidget* parent);

    QToolButton* addButton(const QString& objectName, const QString& caption, const QIcon& icon,
                           QSize iconSize, Qt::ToolButtonStyle style);
    void addSeparator(int width);
    // Hides the items from that index on and shows those before it.
    void showItemsBefore(int index);
    int itemCount() const { return int(items_.size()); }
    QWidget* item(int index) const { return items_.at(index); }
    // Lays the visible items out and shrinks the bar to them.
    void autoSize();

private:
    QSize buttonSize_;
    QList<QWidget*> items_;
};

} // namespace vantrel
