#include "browser_form.h"

#include "flat_toolbar.h"
#include "site_policy.h"
#include "status_bar.h"
#include "web_page.h"
#include "window_placement.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

namespace vantrel {

TfrmBrowser::TfrmBrowser() {
    setObjectName(QStringLiteral("frmBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    // The toolbar ends with Home: no second separator, no Rebrand.
    tlbToolbar->showItemsBefore(6);
    tlbToolbar->autoSize();
    StatusPanel2Width = 80;
}

void TfrmBrowser::PlaceFor(const QRect& requested, bool popup) {
    if (requested.width() <= 0 || requested.height() <= 0) {
        PlaceCentredWhole(this, {800, 600});
        return;
    }
    CoolBar1->setVisible(!popup);
    StatusBar1->setVisible(!popup);
    const int bars = (popup ? 0 : CoolBar1->maximumHeight() + StatusBar1->maximumHeight());
    resize(requested.width(), requested.height() + bars);
    // A size without a place: centred on the screen, like a window that asked for nothing.
    if (requested.topLeft().isNull()) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    } else {
        move(requested.topLeft());
    }
}

void TfrmBrowser::showEvent(QShowEvent* event) {
    btnHome->setToolTip(QStringLiteral("%1 (Alt+Home)").arg(HomeUrl));
    TBrowserWindow::showEvent(event);
}

void TfrmBrowser::WebViewCloseRequested() {
    close();
}

void TBrowserWindow::WebBrowser1NewWindow2(QWebEngineNewWindowRequest& request) {
    // A window for another site is the user's browser's; no window of ours opens for it.
    const QUrl wanted = request.requestedUrl();
    if (!wanted.isEmpty() && !IsTrustedAddress(wanted, CurrentSite())) {
        StatusBar1->setText(0, OpenInUsersBrowser(wanted));
        return;
    }
    auto* window = new TfrmBrowser;
    window->HomeUrl = HomeUrl;
    window->BuildFavoritesMenu(FavoritesFile);
    window->PlaceFor(request.requestedGeometry(),
                     request.destination() == QWebEngineNewWindowRequest::InNewDialog);
    // A blank window arrives as about:blank, or about:blank#blocked when the engine refused the
    // empty address it was asked for.
    auto* page = new TWebPage(Page()->profile(), window->WebBrowser1);
    if (!wanted.isEmpty() && wanted.scheme() != QLatin1String("about")) {
        window->AttachPage(page);
        request.openIn(page);
        window->show();
        return;
    }
    // A window that a script opened blank and wrote into ("print this receipt") crashes the
    // engine (6.4) at its first resize while it has never navigated, and every window of ours is
    // sized. Its document is taken in before the page meets a view, loaded again as a real page at
    // the opener's address (so that the opener can still script it), and the window shows once
    // that page is in.
    request.openIn(page);
    const QUrl openerAddress = Page()->url();
    page->toHtml([window, page, openerAddress](const QString& html) {
        connect(page, &QWebEnginePage::loadFinished, window, [window, page](bool loaded) {
            // Shown as it is, the window would take the program down at its first resize.
            if (!loaded) {
                window->deleteLater();
                return;
            }
            window->AttachPage(page);
            static_cast<TBrowserWindow*>(window)->WebBrowser1TitleChange(page->title());
            window->show();
        }, Qt::SingleShotConnection);
        page->LoadDocument(html, openerAddress);
    });
}

} // namespace vantrel
