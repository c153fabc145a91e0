#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineFindTextResult;
class QWebEngineView;

namespace vantrel {

// The find bar of a browser window: Ctrl+F opens it with the text of the last search; typing
// searches as one types; Enter or F3 goes to the next match, Shift+Enter or Shift+F3 to the one
// before; Esc closes it. Matches are highlighted and counted ("2 of 5", "Not found").
class TFindBar : public QWidget {
    Q_OBJECT
public:
    TFindBar(QWebEngineView* view, QWidget* parent);

    void Open();
    void Close();
    void FindNext(bool backward);
    // The page's answer to a search.
    void ShowResult(const QWebEngineFindTextResult& result);

    QLineEdit* edtFind = nullptr;
    QLabel* lblMatches = nullptr;
    QToolButton* btnPrevious = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    QWebEngineView* view_;
};

} // namespace vantrel
