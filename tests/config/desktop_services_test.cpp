/*
 * Checks that OpenFolderInExplorer hands the desktop a file URL only for a folder that exists: a
 * plain file and a missing path open nothing, and a folder named with blanks around it opens as
 * the folder itself.
 */
#include "shell/desktop_services.h"

#include "url_recorder.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(DesktopServices, OpensOnlyExistingFoldersInTheFileManager) {
    // The offscreen platform lets a QGuiApplication start with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "desktop_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    test::UrlRecorder recorder("file");

    QTemporaryDir dir;
    QFile file(dir.filePath("page.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    TSysKit::OpenFolderInExplorer(file.fileName());
    TSysKit::OpenFolderInExplorer(dir.filePath("missing"));
    TSysKit::OpenFolderInExplorer("  " + dir.path() + " ");
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first(), QUrl::fromLocalFile(dir.path()));
}

} // namespace
