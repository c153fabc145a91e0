#pragma once

#include <QStandardPaths>
#include <QWebEnginePage>

class QApplication;
class QWebEngineProfile;

namespace vantrel {

// The program's web profile: cookies, local storage and cache kept in the work directory, so that
// a site's data survives a restart. Downloads ask where to save and report their progress.
QWebEngineProfile* ProgramProfile(const QString& workDir);

// Makes the window process's application object. When the engine draws its pages without the GPU
// (the --disable-gpu switch, as in a virtual machine or under Xvfb), the windows show them without
// OpenGL too: loading and setting up a software OpenGL driver would only slow the start down.
QApplication* MakeApplication(int& argc, char** argv);

// The engine writes what sites stored (cookies, local storage) some seconds later, and when it ends
// as in a normal exit: every page goes, then the profile, then the application object (made on
// the heap for this), whose end shuts the engine down. The process ends right after; nothing of
// Qt's may be used any more.
void EndPagesAndEngine();

// Whether script errors stay silent in every browser window: on unless Browser.ini's
// DisableJavaScriptErrorDialogs is "0". Set once at start; read by each new page.
inline bool ScriptErrorsSilent = true;

// The user's folder of that kind (Downloads, Documents) when it exists, else the home folder; never
// the program's own folder, which may be read-only (a CD).
QString UserFolder(QStandardPaths::StandardLocation kind);

// Hands an untrusted address to the desktop's browser, once (a navigation and its redirects may
// ask more than once); gives the status bar's text for it.
QString OpenInUsersBrowser(const QUrl& url);

// A page of a browser window. When script errors are not silent, an uncaught script error shows a
// message box. It loads only trusted addresses (IsTrustedAddress); a page of its own that goes
// anywhere else is handed to the user's browser instead, and the page stays where it was.
class TWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    TWebPage(QWebEngineProfile* profile, QObject* parent);
    void setSilent(bool silent) { silent_ = silent; }
    bool silent() const { return silent_; }
    // The engine lets a script close only a window that a script opened, and the main window only
    // on its first page: its pages' window.close() is forwarded to windowCloseRequested on every
    // page.
    void ForwardScriptCloses();
    // The page shown is the answer to a posted form: reloading it would post the form again.
    bool ShowsPostedForm() const { return showsPostedForm_; }
    // Shows the document as a page at the address (the engine's setHtml). The program gives it, so
    // it passes the site policy, which refuses data addresses.
    void LoadDocument(const QString& html, const QUrl& address);

signals:
    // For the status bar: the address went to the user's browser.
    void openedElsewhere(const QString& text);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // Script dialogs carry the page's title, or the product's name, never a technical address.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    bool silent_ = ScriptErrorsSilent;
    bool forwardCloses_ = false;
    bool showsPostedForm_ = false;
    bool loadsOwnDocument_ = false;
};

// Download progress, for the status bars of the browser windows.
class TDownloads : public QObject {
    Q_OBJECT
public:
    static TDownloads& instance();

signals:
    void statusText(const QString& text);
};

} // namespace vantrel
