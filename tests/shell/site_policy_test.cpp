#include "gui_fixture.h"
#include "shell/browser_form.h"
#include "shell/site_policy.h"
#include "shell/status_bar.h"
#include "test_paths.h"
#include "url_recorder.h"

#include <QTcpServer>
#include <QTemporaryDir>

using namespace vantrel;
using test::GuiTest;
using test::TestWindow;
using test::WaitFor;

namespace {

TEST(SitePolicy, OnlyTheSiteTheApplicationFolderAndTheEnginesOwnPagesAreTrusted) {
    QTemporaryDir app;
    QDir().mkpath(app.filePath("www"));
    test::WriteAll(app.filePath("www/page.html"), "x");
    QFile::link("/etc/passwd", app.filePath("www/outside"));
    const TrustedSite site{8080, app.path(), false};
    const struct {
        QString address;
        bool trusted;
    } cases[] = {
        {"http://127.0.0.1:8080/", true},
        {"http://127.0.0.1:8080/guestbook.php?x=1#top", true},
        {"HTTP://LOCALHOST:8080/index.php", true},
        {"http://localhost:8080", true},
        {"http://127.0.0.1:8081/", false},
        {"http://127.0.0.1/", false},
        {"https://127.0.0.1:8080/", false},
        {"http://127.0.0.2:8080/", false},
        {"http://[::1]:8080/", false},
        {"http://127.0.0.1:8080@evil.example/", false},
        {"http://user:pw@127.0.0.1:8080/", false},
        {"http://evil.example/?http://127.0.0.1:8080/", false},
        {"http://127.0.0.1.evil.example:8080/", false},
        {"https://www.example.com/", false},
        {"about:blank", true},
        {"about:srcdoc", true},
        {"about:config", false},
        {"view-source:http://127.0.0.1:8080/index.php", true},
        {"view-source:https://www.example.com/", false},
        {"blob:http://127.0.0.1:8080/5f1c", true},
        {"blob:https://www.example.com/5f1c", false},
        {"data:text/html,<p>x</p>", false},
        {QUrl::fromLocalFile(app.filePath("www/page.html")).toString(), true},
        {QUrl::fromLocalFile(app.filePath("www/../www/page.html")).toString(), true},
        {QUrl::fromLocalFile(app.filePath("www/outside")).toString(), false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1:8080/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTrustedAddress(QUrl(c.address), site), c.trusted) << c.address.toStdString();
    }
    EXPECT_TRUE(IsTrustedAddress(QUrl("https://www.example.com/"), {8080, app.path(), true})) << "AllowExternalPages";
    EXPECT_FALSE(IsTrustedAddress(QUrl("http://127.0.0.1:0/"), {0, app.path(), false}));
}

// Another site, standing in for the internet: a listener on another loopback address that counts
// the connections it gets.
class OtherSite {
public:
    OtherSite() { server_.listen(QHostAddress("127.0.0.2"), 0); }
    QString url(const QString& path) const { return QString("http://127.0.0.2:%1%2").arg(server_.serverPort()).arg(path); }
    int connections() {
        int count = 0;
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++count;
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Elsewhere</title>");
            socket->disconnectFromHost();
        }
        return count;
    }
    QTcpServer server_;
};

class ExternalAddresses : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(other.server_.isListening());
        test::WriteAll(app.dir() + "/www/leave.php",
                       ("<?php if (isset($_GET['go'])) { header('Location: " + other.url("/redirected") +
                        "'); exit; } ?><title>Leave</title><a id='link' href='" + other.url("/linked") +
                        "'>out</a>")
                           .toUtf8());
        window.show();
        ASSERT_TRUE(window.load(url("/leave.php")));
    }
    OtherSite other;
    TestWindow window{stack};
    test::UrlRecorder recorder{"http"};
};

// A link, a window opened by script and a redirect of the site to another address: each goes to
// the user's browser once, nothing of the program reaches the other site, and the window stays on
// the page; with AllowExternalPages the window loads it.
TEST_F(ExternalAddresses, GoToTheUsersBrowserOnce) {
    window.Page()->runJavaScript("document.getElementById('link').click()");
    ASSERT_TRUE(WaitFor([&] { return recorder.opened.size() == 1; }));
    window.Page()->runJavaScript(QString("window.open('%1')").arg(other.url("/opened")));
    ASSERT_TRUE(WaitFor([&] { return recorder.opened.size() == 2; }));
    window.NavigateTo(url("/leave.php?go=1"));
    ASSERT_TRUE(WaitFor([&] { return recorder.opened.size() == 3; }));
    QTest::qWait(500);
    EXPECT_EQ(recorder.opened,
              (QList<QUrl>{QUrl(other.url("/linked")), QUrl(other.url("/opened")), QUrl(other.url("/redirected"))}));
    EXPECT_EQ(other.connections(), 0);
    EXPECT_EQ(window.WebBrowser1->url(), QUrl(url("/leave.php")));
    EXPECT_EQ(window.StatusBar1->text(0), "Opened in your browser: " + other.url("/redirected"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<TfrmBrowser*>(widget) && widget->isVisible()) << "a window opened for another site";
    }

    CurrentSite().allowExternal = true;
    window.Page()->runJavaScript("document.getElementById('link').click()");
    EXPECT_TRUE(WaitFor([&] { return other.connections() > 0; }));
    EXPECT_EQ(recorder.opened.size(), 3);
    CurrentSite().allowExternal = false;
}

} // namespace
