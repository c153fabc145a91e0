/*
 * Implements a find-in-page bar over a QWebEngineView: typing searches as one types, the arrow
 * buttons and Enter step through matches, and Close clears the highlights and returns focus to the
 * page. Every search goes through QWebEnginePage::findText; the match label is filled only when
 * the owner passes the page's answer to ShowResult. An event filter on the edit box takes Enter
 * and Esc before the window's shortcuts can act on them.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

namespace vantrel {

TFindBar::TFindBar(QWebEngineView* view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so each keystroke searches forward
    // for the whole current text.
    connect(edtFind, &QLineEdit::textEdited, this, [this] { find(false); });
    layout->addWidget(edtFind, 1);
    btnPrevious = new QToolButton(this);
    btnPrevious->setArrowType(Qt::UpArrow);
    btnPrevious->setToolTip(QStringLiteral("Previous (Shift+F3)"));
    connect(btnPrevious, &QToolButton::clicked, this, [this] { FindNext(true); });
    layout->addWidget(btnPrevious);
    btnNext = new QToolButton(this);
    btnNext->setArrowType(Qt::DownArrow);
    btnNext->setToolTip(QStringLiteral("Next (F3)"));
    connect(btnNext, &QToolButton::clicked, this, [this] { FindNext(false); });
    layout->addWidget(btnNext);
    lblMatches = new QLabel(this);
    lblMatches->setObjectName(QStringLiteral("lblMatches"));
    // Reserves room for a count as wide as "999 of 999", so the bar does not shift as the label
    // text changes.
    lblMatches->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999 of 999")));
    layout->addWidget(lblMatches);
    btnClose = new QToolButton(this);
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setToolTip(QStringLiteral("Close (Esc)"));
    btnClose->setAutoRaise(true);
    connect(btnClose, &QToolButton::clicked, this, &TFindBar::Close);
    layout->addWidget(btnClose);
    // The bar starts hidden; Open or FindNext shows it.
    hide();
}

void TFindBar::Open() {
    show();
    edtFind->setFocus();
    // Selecting the previous text lets new typing replace it while Enter can still repeat it.
    edtFind->selectAll();
    if (!edtFind->text().isEmpty()) {
        find(false);
    }
}

void TFindBar::Close() {
    hide();
    view_->page()->findText(QString()); // the highlights go
    lblMatches->clear();
    view_->setFocus();
}

void TFindBar::FindNext(bool backward) {
    if (!isVisible()) {
        show();
    }
    find(backward);
}

void TFindBar::find(bool backward) {
    // An empty query clears the highlights and the label instead of searching.
    if (edtFind->text().isEmpty()) {
        view_->page()->findText(QString());
        lblMatches->clear();
        return;
    }
    view_->page()->findText(edtFind->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void TFindBar::ShowResult(const QWebEngineFindTextResult& result) {
    if (edtFind->text().isEmpty()) {
        lblMatches->clear();
    } else if (result.numberOfMatches() == 0) {
        lblMatches->setText(QStringLiteral("Not found"));
    } else {
        lblMatches->setText(QStringLiteral("%1 of %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
    }
}

// Enter, Shift+Enter and Esc belong to the bar while one types in it, not to the window's
// shortcuts (Esc stops loading there).
bool TFindBar::eventFilter(QObject* watched, QEvent* event) {
    // Both ShortcutOverride and KeyPress are claimed: accepting the override stops a window
    // shortcut on the same key from firing, and only the KeyPress acts, so one key is never
    // handled twice.
    if (watched == edtFind && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter || key->key() == Qt::Key_Escape) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (enter) {
                    FindNext(key->modifiers() & Qt::ShiftModifier);
                } else {
                    Close();
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
