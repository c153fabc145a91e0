#include "app_folder.h"
#include "config/directories.h"
#include "http_client.h"
#include "listening_socket.h"
#include "running_program.h"
#include "test_paths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>
#include <map>

#include <gtest/gtest.h>

using namespace vantrel;
using test::AppFolder;
using test::Program;

namespace {

constexpr int SitePort = 8080; // the folder's configured port
const QByteArray User = "author";
const QByteArray Password = "Harbour-Light-2026";

// WordPress from Debian's package, put into the site's folder as an author does: the package's
// files with its links resolved, and a configuration that finds the database through the
// environment the program gives the servers.
void assembleWordPress(const AppFolder& app) {
    const QString www = app.dir() + "/www";
    QFile::remove(www + "/index.php");
    QProcess copy;
    copy.start("cp", {"-rL", "/usr/share/wordpress/.", www});
    ASSERT_TRUE(copy.waitForFinished(60000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    QFile::remove(www + "/.htaccess"); // Debian's, of its own setup; WordPress writes the site's
    test::WriteAll(www + "/wp-config.php", R"(<?php
define('DB_NAME', 'wordpress');
define('DB_USER', 'root');
define('DB_PASSWORD', '');
define('DB_HOST', 'localhost:' . getenv('SERVER_MYSQLSOCKET'));
define('DB_CHARSET', 'utf8mb4');
define('DB_COLLATE', '');
$table_prefix = 'wp_';
if (!defined('ABSPATH')) {
    define('ABSPATH', __DIR__ . '/');
}
require_once ABSPATH . 'wp-settings.php';
)");
    // The author ships the folder with the application's (empty) database made.
    test::WriteAll(www + "/make-database.php", R"(<?php
$db = new mysqli('localhost', 'root', '', '', 0, getenv('SERVER_MYSQLSOCKET'));
echo $db->query('CREATE DATABASE IF NOT EXISTS wordpress') ? 'made' : $db->error;
)");
}

// A browser's requests to the site's stable address as the program's window sends them: to the
// server when it got the configured port, else through the program's proxy; with the site's key and
// the cookies the site gave.
class SiteClient {
public:
    // The program that this run's requests go through; the cookies stay from run to run.
    void attach(const Program& program) {
        server_ = program.port;
        proxy_ = 0;
        key_ = program.key();
        if (server_ != SitePort) {
            // The window's process starts its proxy with its web engine, beside the servers' start,
            // and routes the site's address once the web server serves (503 until then).
            test::waitUntil([&] {
                proxy_ = program.windowProxyPort();
                return proxy_ > 0 && request("/guestbook.php").status == 200;
            }, 30);
        }
    }

    test::HttpReply request(const QByteArray& path, const QByteArray& body = {}) {
        QByteArray headers = "Host: 127.0.0.1:" + QByteArray::number(SitePort) + "\r\n";
        if (!cookies_.empty()) {
            QByteArrayList pairs;
            for (const auto& [name, value] : cookies_) {
                pairs.append(name + "=" + value);
            }
            headers += "Cookie: " + pairs.join("; ") + "\r\n";
        }
        const test::HttpReply reply =
            proxy_ ? test::HttpRequest(proxy_, "http://127.0.0.1:" + QByteArray::number(SitePort) + path, body, key_, headers)
                   : test::HttpRequest(server_, path, body, key_, headers);
        for (const QByteArray& line : reply.headers.split('\n')) {
            if (line.toLower().startsWith("set-cookie:")) {
                const QByteArray pair = line.mid(11).trimmed().split(';').first();
                const qsizetype equals = pair.indexOf('=');
                cookies_[pair.left(equals)] = pair.mid(equals + 1);
            }
        }
        return reply;
    }
    void setCookie(const QByteArray& name, const QByteArray& value) { cookies_[name] = value; }
    bool reachesTheSite() const { return proxy_ > 0 || server_ == SitePort; }

private:
    int server_ = 0;
    int proxy_ = 0;
    QByteArray key_;
    std::map<QByteArray, QByteArray> cookies_;
};

QByteArray form(const std::vector<std::pair<QByteArray, QByteArray>>& fields) {
    QByteArrayList pairs;
    for (const auto& [name, value] : fields) {
        pairs.append(name + "=" + QUrl::toPercentEncoding(QString::fromUtf8(value)));
    }
    return pairs.join("&");
}

QByteArray xmlRpc(const QByteArray& method, const QByteArray& lastParameter) {
    return "<?xml version=\"1.0\"?><methodCall><methodName>" + method +
           "</methodName><params><param><value><int>1</int></value></param><param><value><string>" + User +
           "</string></value></param><param><value><string>" + Password +
           "</string></value></param><param><value>" + lastParameter + "</value></param></params></methodCall>";
}

QByteArray member(const QByteArray& name, const QByteArray& value) {
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

QByteArray pngPicture() {
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return buffer.data();
}

// The path of an address of the site.
QByteArray pathOf(const QByteArray& address) {
    return QUrl(QString::fromUtf8(address)).path(QUrl::FullyEncoded).toUtf8();
}

// WordPress installed through its installer, a post with an uploaded picture, pretty permalinks
// (its .htaccess and mod_rewrite), search; after a restart with the configured port held by
// another program, the site answers at its stable address, the logged-in session is still valid,
// and the post and picture are there.
TEST(WordPress, InstalledAndWrittenThroughTheProgramSurvivesARestartOnAnotherPort) {
    AppFolder app;
    assembleWordPress(app);
    const QByteArray picture = pngPicture();
    QByteArray picturePath;
    SiteClient client;
    {
        Program program(app);
        ASSERT_NE(program.port, 0);
        client.attach(program);
        ASSERT_TRUE(client.reachesTheSite());
        ASSERT_EQ(client.request("/make-database.php").body, "made");

        const test::HttpReply installed = client.request(
            "/wp-admin/install.php?step=2",
            form({{"weblog_title", "Shipped on a stick"}, {"user_name", User}, {"admin_password", Password},
                  {"admin_password2", Password}, {"admin_email", "author@example.org"}, {"blog_public", "0"}}));
        ASSERT_TRUE(installed.body.contains("Success!")) << installed.body.left(2000).toStdString();

        client.setCookie("wordpress_test_cookie", "WP%20Cookie%20check");
        const test::HttpReply login = client.request(
            "/wp-login.php", form({{"log", User}, {"pwd", Password}, {"wp-submit", "Log In"}, {"testcookie", "1"}}));
        EXPECT_EQ(login.status, 302) << login.body.left(2000).toStdString();

        const test::HttpReply settings = client.request("/wp-admin/options-permalink.php");
        const auto nonce = QRegularExpression("name=\"_wpnonce\" value=\"([0-9a-f]+)\"").match(settings.body);
        ASSERT_TRUE(nonce.hasMatch()) << settings.status << settings.body.left(2000).toStdString();
        const test::HttpReply saved = client.request(
            "/wp-admin/options-permalink.php",
            form({{"_wpnonce", nonce.captured(1).toUtf8()}, {"_wp_http_referer", "/wp-admin/options-permalink.php"},
                  {"selection", "/%postname%/"}, {"permalink_structure", "/%postname%/"}, {"submit", "Save Changes"}}));
        EXPECT_EQ(saved.status, 302) << saved.body.left(2000).toStdString();
        client.request("/wp-admin/options-permalink.php?settings-updated=true"); // writes .htaccess
        EXPECT_TRUE(test::ReadAll(app.dir() + "/www/.htaccess").contains("RewriteRule . /index.php"));

        const test::HttpReply uploaded = client.request(
            "/xmlrpc.php", xmlRpc("wp.uploadFile", "<struct>" + member("name", "<string>dawn.png</string>") +
                                                       member("type", "<string>image/png</string>") +
                                                       member("bits", "<base64>" + picture.toBase64() + "</base64>") +
                                                       "</struct>"));
        const auto url = QRegularExpression("<name>url</name><value><string>([^<]+)</string>").match(uploaded.body);
        ASSERT_TRUE(url.hasMatch()) << uploaded.body.toStdString();
        EXPECT_TRUE(url.captured(1).startsWith("http://127.0.0.1:8080/wp-content/uploads/")) << "the stable address";
        picturePath = pathOf(url.captured(1).toUtf8());
        const test::HttpReply posted = client.request(
            "/xmlrpc.php",
            xmlRpc("wp.newPost", "<struct>" + member("post_title", "<string>Harbour at dawn</string>") +
                                     member("post_content", "<string>&lt;img src=\"" + url.captured(1).toUtf8() +
                                                                "\"&gt; Morning light on the boats</string>") +
                                     member("post_status", "<string>publish</string>") + "</struct>"));
        EXPECT_TRUE(posted.body.contains("<string>")) << posted.body.toStdString();

        const test::HttpReply article = client.request("/harbour-at-dawn/");
        EXPECT_TRUE(article.body.contains("Morning light on the boats")) << article.headers.toStdString() << article.body.left(3000).toStdString();
        EXPECT_TRUE(client.request("/?s=boats").body.contains("Harbour at dawn"));
        EXPECT_EQ(client.request(picturePath).body, picture);
        ::kill(static_cast<pid_t>(program.id), SIGTERM);
        ASSERT_TRUE(program.allEnded());
    }

    test::ListeningSocket holder(SitePort);
    QFile::remove(TSysKit::WorkDirOf(app.runme()) + "/httpd.conf"); // the port is read from the new one
    Program again(app);
    ASSERT_NE(again.port, 0);
    EXPECT_NE(again.port, SitePort);
    client.attach(again);
    ASSERT_TRUE(client.reachesTheSite());
    const test::HttpReply dashboard = client.request("/wp-admin/");
    EXPECT_EQ(dashboard.status, 200) << "logged out: " << dashboard.headers.toStdString();
    EXPECT_TRUE(dashboard.body.contains("Dashboard"));
    EXPECT_TRUE(client.request("/harbour-at-dawn/").body.contains("Morning light on the boats"));
    EXPECT_EQ(client.request(picturePath).body, picture);
    ::kill(static_cast<pid_t>(again.id), SIGTERM);
    EXPECT_TRUE(again.allEnded());
}

} // namespace
