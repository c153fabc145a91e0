#include "server/settings_change.h"
#include "test_paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(UniqueTempFileName, SkipsOnlyNamesThatAreHeldOpen) {
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString first = temp.filePath("vtrl_cmd0.tmp");
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", {}, ".tmp", 0), first);
    test::WriteAll(first, "an earlier copy, no longer running");
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", {}, ".tmp", 0), first);
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", temp.filePath("missing"), ".tmp", 0), first);

    QFile held(first);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(TSysKit::UniqueTempFileName("vtrl_cmd", {}, ".tmp", 0), temp.filePath("vtrl_cmd1.tmp"));

    const QString copy = TSysKit::MakeSetupCopy(test::TestChildExe());
    EXPECT_EQ(copy, temp.filePath("vtrl_cmd1.tmp"));
    EXPECT_EQ(test::ReadAll(copy), test::ReadAll(test::TestChildExe()));
    EXPECT_TRUE(QFile::permissions(copy) & QFile::WriteOwner);
    qunsetenv("TMPDIR");
}

} // namespace
