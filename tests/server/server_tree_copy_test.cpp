#include "server/server_tree_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}
} // namespace

// A start from a read-only medium copies the servers, not the shippable folder's runtime: the
// copied servers reach the medium's libraries through a link, and Qt's part stays where it is.
TEST(CopyServerTree, CopiesTheServersAndLinksTheirLibraries) {
    QTemporaryDir medium;
    QTemporaryDir work;
    const QString bin = medium.filePath("bin");
    Touch(bin + "/apache/apache");
    Touch(bin + "/apache/httpd.conf");
    Touch(bin + "/.hidden");
    Touch(bin + "/lib/libapr-1.so.0");
    Touch(bin + "/qt/libexec/QtWebEngineProcess");
    // An earlier copy's files are replaced, a folder where the link goes among them.
    Touch(work.filePath("bin/lib/stale.so"));

    CopyServerTree(bin, work.path());

    EXPECT_TRUE(QFileInfo::exists(work.filePath("bin/apache/apache")));
    EXPECT_TRUE(QFileInfo::exists(work.filePath("bin/apache/httpd.conf")));
    EXPECT_TRUE(QFileInfo::exists(work.filePath("bin/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(work.filePath("bin/qt")));
    const QFileInfo lib(work.filePath("bin/lib"));
    EXPECT_TRUE(lib.isSymLink());
    EXPECT_EQ(lib.symLinkTarget(), bin + "/lib");
    EXPECT_TRUE(QFileInfo::exists(work.filePath("bin/lib/libapr-1.so.0")));

    // A folder without a runtime is copied whole, as before.
    QTemporaryDir plain;
    Touch(plain.filePath("bin/apache/apache"));
    QTemporaryDir work2;
    CopyServerTree(plain.filePath("bin"), work2.path());
    EXPECT_TRUE(QFileInfo::exists(work2.filePath("bin/apache/apache")));
    EXPECT_FALSE(QFileInfo::exists(work2.filePath("bin/lib")));
}
