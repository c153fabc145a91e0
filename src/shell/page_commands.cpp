/*
 * Carries out the browser's page commands on a web view: saving as MHTML, page setup, printing,
 * print preview, a source window and a dialog that deletes cookies or the cache. Page setup,
 * printing and preview share one lazily made high-resolution printer, so a layout chosen in Page
 * Setup is used by later prints and previews. Printing blocks in a local event loop until the view
 * reports it has finished. Save, print, preview and view-source do nothing for a null view or one
 * with an empty URL; the options dialog needs only a non-null view.
 */
#include "page_commands.h"

#include "busy_cursor.h"

#include "web_page.h"
#include "window_placement.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace TSysKit {
namespace {

bool hasPage(QWebEngineView* view) {
    // A view that has never loaded anything has an empty URL, which counts as no page.
    return view && !view->url().isEmpty();
}

// The web view prints in the background; the dialogs need the pages at once.
void printAndWait(QWebEngineView* view, QPrinter* printer) {
    // Events keep being handled while waiting, so the dialogs stay painted during the print.
    QEventLoop loop;
    QObject::connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    view->print(printer);
    loop.exec();
}

} // namespace

QPrinter& ProgramPrinter() {
    // Made on first use and kept for the whole run, so its settings outlast each dialog.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

void WebSaveAs(QWebEngineView* view) {
    if (!hasPage(view)) {
        return;
    }
    QString name = view->title().isEmpty() ? QStringLiteral("page") : view->title();
    // A title with slashes would otherwise be taken as folders in the suggested path.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = vantrel::UserFolder(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(view->window(), QStringLiteral("Save Web Page"),
                                                      QDir(folder).filePath(name + QStringLiteral(".mhtml")),
                                                      QStringLiteral("Web Page, complete (*.mhtml)"));
    if (!path.isEmpty()) {
        view->page()->save(path, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    }
}

void WebPageSetup(QWebEngineView* view) {
    // Unlike the other commands this works without a page, with no parent window for a null view.
    QPageSetupDialog dialog(&ProgramPrinter(), view ? view->window() : nullptr);
    dialog.exec();
}

void WebPrint(QWebEngineView* view) {
    if (!hasPage(view)) {
        return;
    }
    QPrintDialog dialog(&ProgramPrinter(), view->window());
    if (dialog.exec() == QDialog::Accepted) {
        printAndWait(view, &ProgramPrinter());
    }
}

void WebPrintPreview(QWebEngineView* view) {
    if (!hasPage(view)) {
        return;
    }
    // Pages are drawn for the screen at the screen's resolution: at the printer's, a long page took
    // more than a minute. Printing from the preview prints at the printer's resolution again.
    QPrinter screenPrinter(QPrinter::ScreenResolution);
    // The preview starts from the shared printer's page layout, so its pages match a later print.
    screenPrinter.setPageLayout(ProgramPrinter().pageLayout());
    QPrintPreviewDialog preview(&screenPrinter, view->window());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [view](QPrinter* printer) {
        // The preview's own drawing goes through a Picture paint engine and stays at screen
        // resolution; any other engine means a real print from the preview, which takes the shared
        // printer's resolution.
        const bool onScreen = printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture;
        if (!onScreen) {
            printer->setResolution(ProgramPrinter().resolution());
        }
        SetBusy(true);
        printAndWait(view, printer);
        SetBusy(false);
    });
    preview.exec();
}

void WebViewSource(QWebEngineView* view) {
    if (!hasPage(view)) {
        return;
    }
    // The source window uses the same profile, so it reaches the page with the same cookies and
    // storage, and it deletes itself when closed.
    auto* source = new QWebEngineView(view->page()->profile());
    source->setAttribute(Qt::WA_DeleteOnClose);
    source->setWindowTitle(QStringLiteral("Source of %1").arg(view->url().toString()));
    vantrel::PlaceCentredWhole(source, {800, 600});
    source->load(QUrl(QStringLiteral("view-source:") + view->url().toString()));
    source->show();
}

void WebInternetOptions(QWebEngineView* view) {
    if (!view) {
        return;
    }
    QWebEngineProfile* profile = view->page()->profile();
    QDialog dialog(view->window());
    dialog.setWindowTitle(QStringLiteral("Internet Options"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* done = new QLabel(&dialog);
    auto* cookies = new QPushButton(QStringLiteral("Delete &cookies"), &dialog);
    auto* cache = new QPushButton(QStringLiteral("Delete &temporary files"), &dialog);
    // Both handlers use the dialog as their context, so they are disconnected when the dialog
    // goes.
    QObject::connect(cookies, &QPushButton::clicked, &dialog, [profile, done] {
        profile->cookieStore()->deleteAllCookies();
        done->setText(QStringLiteral("The cookies were deleted."));
    });
    QObject::connect(cache, &QPushButton::clicked, &dialog, [profile, done] {
        profile->clearHttpCache();
        done->setText(QStringLiteral("The temporary files were deleted."));
    });
    // Enter closes; deleting takes a deliberate click or the access key.
    cookies->setAutoDefault(false);
    cache->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close is the default button, so Enter closes the dialog instead of deleting anything.
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(new QLabel(QStringLiteral("Browsing data of this application"), &dialog));
    layout->addWidget(cookies);
    layout->addWidget(cache);
    layout->addWidget(done);
    layout->addWidget(buttons);
    dialog.exec();
}

} // namespace TSysKit
