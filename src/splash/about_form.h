#pragma once

#include <QDialog>
#include <QIcon>

class QFrame;
class QLabel;
class QPushButton;

namespace vantrel {

// The About box: the program's icon before its title, the version, the rights notice and two
// links to the maker.
class TfrmVantrelAbout : public QDialog {
    Q_OBJECT
public:
    // The icon is the executable's MAINICON; a null one stands for an executable without it.
    explicit TfrmVantrelAbout(QWidget* parent = nullptr, const QIcon& programIcon = {});

    QString Title;
    QString Version;
    QString Year;

    QFrame* shpBackground = nullptr;
    QFrame* bvlBackground = nullptr;
    QLabel* imgIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblEmailAddr = nullptr;
    QLabel* lblWebsite = nullptr;
    QLabel* lblWebsiteAddr = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label(const QString& name, const QString& text, QPoint at);
    QLabel* link(const QString& name, const QString& text, QPoint at, const QString& target);
    void centre(QLabel* label, int top);
    void centreTexts();

    QIcon programIcon_;
};

} // namespace vantrel
