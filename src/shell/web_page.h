#pragma once

#include <QWebEnginePage>

class QWebEngineProfile;

namespace vantrel {

// The program's web profile: cookies, local storage and cache kept in the work directory, so that
// a site's data survives a restart. Downloads ask where to save and report their progress.
QWebEngineProfile* ProgramProfile(const QString& workDir);

// Whether script errors stay silent in every browser window: on unless Browser.ini's
// DisableJavaScriptErrorDialogs is "0". Set once at start; read by each new page.
inline bool ScriptErrorsSilent = true;

// A page of a browser window. When script errors are not silent, an uncaught script error shows a
// message box.
class TWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    TWebPage(QWebEngineProfile* profile, QObject* parent);
    void setSilent(bool silent) { silent_ = silent; }
    bool silent() const { return silent_; }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    bool silent_ = ScriptErrorsSilent;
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
