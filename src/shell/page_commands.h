#pragma once

class QPrinter;
class QWebEngineView;

// What the page menu does with a window's page, through the web view and Qt's dialogs.
namespace TSysKit {

// The program's printer: the page setup holds for every later print.
QPrinter& ProgramPrinter();

void WebSaveAs(QWebEngineView* view);
void WebPageSetup(QWebEngineView* view);
void WebPrint(QWebEngineView* view);
void WebPrintPreview(QWebEngineView* view);
void WebViewSource(QWebEngineView* view);
void WebInternetOptions(QWebEngineView* view);

} // namespace TSysKit
