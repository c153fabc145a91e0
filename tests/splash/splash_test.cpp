/*
 * Tests the splash: decoding picture bytes whatever their format, the splash window's size and
 * place, and the real program run with the "splash" argument. SplashProcess starts an Xvfb server
 * of its own, copies the built executable into a temporary folder, repacks the copy's resources
 * with the test picture, writes a settings file and starts the copy with DISPLAY pointing at that
 * server. visibleWindow then polls xdotool until the process shows a window. TearDown kills a
 * splash that is still running before ending the server.
 */
#include "program_resources.h"
#include "splash/picture_data.h"
#include "splash/splash_form.h"
#include "test_paths.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Encodes a solid image of the given size in the given Qt image format, which gives real file
// bytes for the decoders.
QByteArray encoded(const QSize& size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The PNG bytes are kept so that a truncated copy can be cut from them.
TEST(PictureData, EachDecoderGetsItsTurnWhateverTheBytes) {
    const QByteArray png = encoded({30, 20}, "PNG");
    const struct {
        const char* what;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"BMP", encoded({30, 20}, "BMP"), {30, 20}},
        {"JPEG", encoded({31, 21}, "JPEG"), {31, 21}},
        {"PNG", png, {30, 20}},
        {"no picture", "these bytes are no picture at all", {0, 0}},
        {"empty", {}, {0, 0}},
        {"cut PNG", png.left(png.size() / 2), {0, 0}},
    };
    // Each case starts from a 5 by 5 image, so an expected 0 by 0 shows that a failed decode
    // empties the bitmap rather than keeping the old picture. The JPEG is 31 by 21 so that its
    // size cannot be confused with the others.
    for (const auto& c : cases) {
        QImage bitmap(5, 5, QImage::Format_RGB32); // whatever it held goes
        TSysKit::LoadPictureData(bitmap, c.bytes);
        EXPECT_EQ(bitmap.size(), c.size) << c.what;
    }
}

TEST(SplashWindow, TakesThePicturesSizeCentredOnTheScreen) {
    TfrmSplash splash(encoded({424, 222}, "PNG"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centring rounds down; for example, a 1920 by 1080 screen gives x 748 and y 429.
    EXPECT_EQ(splash.geometry(),
              QRect((screen.width() - 424) / 2, (screen.height() - 222) / 2, 424, 222));
    EXPECT_EQ(splash.Image1->geometry(), QRect(0, 0, 424, 222));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);

    // Bytes that decode to nothing must give an empty window, not a failure.
    TfrmSplash nothing("no picture");
    EXPECT_TRUE(nothing.size().isEmpty());
}

// The splash process of a program built with that picture, on a screen of its own, 1025 pixels
// wide.
class SplashProcess : public testing::Test {
protected:
    void SetUp() override {
        // -displayfd 1 makes Xvfb write its display number to standard output once it is ready;
        // SetUp reads that number to form DISPLAY.
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1025x768x24", "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted());
        ASSERT_TRUE(xvfb.waitForReadyRead(10000));
        display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
        program = dir.filePath("runme");
        // The repacking works on this copy, so the build's executable stays untouched; the copy is
        // then made executable by its owner.
        ASSERT_TRUE(QFile::copy(test::VantrelExe(), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    }
    void TearDown() override {
        if (splash.state() != QProcess::NotRunning) {
            splash.kill();
            splash.waitForFinished();
        }
        xvfb.terminate();
        xvfb.waitForFinished();
    }

    // Writes the picture, repacks it into the copy as RES_SPLASH, writes the settings file and
    // starts the copy with "splash" and the settings path. A failed repack returns from start with
    // a fatal failure before any process starts.
    void start(const QByteArray& picture, const QByteArray& config) {
        test::WriteAll(dir.filePath("picture.png"), picture); // whatever the name says
        ASSERT_TRUE(test::RepackProgramResources(program, dir.path(), {{"RES_SPLASH", dir.filePath("picture.png")}}));
        test::WriteAll(dir.filePath("Config.ini"), config);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        splash.setProcessEnvironment(environment);
        splash.start(program, {"splash", dir.filePath("Config.ini")});
        ASSERT_TRUE(splash.waitForStarted());
    }

    // The geometry of the process's visible window, as the X server has it.
    QString visibleWindow(int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        // Polls every 100 ms until the deadline, asking xdotool for this process's visible
        // windows. The first non-empty output is returned with its whitespace collapsed; an empty
        // string means no window appeared within ms.
        while (timer.elapsed() < ms) {
            QProcess search;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("DISPLAY", display);
            search.setProcessEnvironment(environment);
            search.start("sh", {"-c", "for w in $(xdotool search --onlyvisible --pid " +
                                          QString::number(splash.processId()) +
                                          "); do xdotool getwindowgeometry $w; done"});
            search.waitForFinished();
            const QString found = QString::fromUtf8(search.readAllStandardOutput()).simplified();
            if (!found.isEmpty()) {
                return found;
            }
            QThread::msleep(100);
        }
        return {};
    }

    QTemporaryDir dir;
    QProcess xvfb;
    QProcess splash;
    QString display;
    QString program;
};

TEST_F(SplashProcess, ShowsThePictureCentredOnTheScreen) {
    // The 424 x 222 picture of a copy made for a CD.
    start(test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cdsplash.png")), "[INI]\r\ntitle=\r\n");
    const QString window = visibleWindow();
    // On the 1025 by 768 screen, the 424 by 222 picture centres at (1025 - 424) / 2 and (768 -
    // 222) / 2, which are 300 and 273 after rounding down.
    EXPECT_TRUE(window.contains("Position: 300,273"))
        << window.toStdString() << " " << splash.readAllStandardError().toStdString();
    EXPECT_TRUE(window.contains("Geometry: 424x222")) << window.toStdString();
    // Only the window's process loads the web engine; the splash starts without it.
    const QByteArray maps = test::ReadAll(QStringLiteral("/proc/%1/maps").arg(splash.processId()));
    EXPECT_TRUE(maps.contains("libQt6Widgets"));
    EXPECT_FALSE(maps.contains("WebEngine"));
    EXPECT_FALSE(splash.waitForFinished(500)) << "the splash runs until it is ended";
}

// A JPEG in a file named .png: the name does not matter.
TEST_F(SplashProcess, JpegPictureDecodesToo) {
    // The picture is written as picture.png but holds JPEG bytes.
    start(encoded({200, 100}, "JPEG"), "[INI]\r\nshowsplash=1\r\n");
    EXPECT_TRUE(visibleWindow().contains("Geometry: 200x100"));
}

TEST_F(SplashProcess, NoPictureGivesNoWindowButARunningProcess) {
    start("no picture here", "[INI]\r\nshowsplash=1\r\n");
    // A shorter 2000 ms wait is enough because no window is expected; the process must still run
    // and must end on SIGTERM within 5000 ms.
    EXPECT_TRUE(visibleWindow(2000).isEmpty());
    EXPECT_EQ(splash.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(splash.processId()), SIGTERM); // as the session's end does
    EXPECT_TRUE(splash.waitForFinished(5000));
}

TEST_F(SplashProcess, ShowSplashOffOrNoSettingsFileEndsAtOnce) {
    start(encoded({200, 100}, "PNG"), "[INI]\r\nshowsplash=0\r\n");
    EXPECT_TRUE(splash.waitForFinished(5000));
    EXPECT_EQ(splash.exitCode(), 0);
    // A settings path that does not exist must also end the process with exit code 0.
    splash.start(program, {"splash", dir.filePath("no-such.ini")});
    EXPECT_TRUE(splash.waitForFinished(5000));
    EXPECT_EQ(splash.exitCode(), 0);
}

} // namespace
