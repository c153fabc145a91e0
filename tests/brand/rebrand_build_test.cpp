#include "app_folder.h"
#include "brand/rebrand_build.h"
#include "config/directories.h"
#include "config/resource_table.h"
#include "config/resources.h"
#include "config/settings.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QByteArray dataResource(const QString& file, const char* name) {
    return TSysKit::FindDataResource(file, QLatin1String(name)).value_or("(missing)");
}

// A rebrand of a copy of the demo application into OutVTL of a documents folder of its own.
class RebrandBuild : public testing::Test {
protected:
    void SetUp() override {
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        output = home.filePath("Documents/OutVTL");
        settings.ExtractConfigIni();
        settings.ResetBrandIni();
        ASSERT_TRUE(ReadBrandValues(settings, values));
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        qunsetenv("XDG_CONFIG_HOME");
    }
    void build() {
        WriteBrandValues(settings, values);
        BuildRebrandedCopy(values, {test::VantrelExe(), app.dir(), TSysKit::WorkDirOf(app.runme()), settings.BrandIniFile()},
                           [this](const QString& step) { steps.append(step); });
    }

    test::AppFolder app;
    QTemporaryDir home;
    QByteArray savedHome;
    AppSettings settings{app.runme()};
    BrandValues values;
    QString output;
    QStringList steps;
};

TEST_F(RebrandBuild, CopyCarriesTheChosenBrandAndTheInstallation) {
    EXPECT_EQ(RebrandOutputDir(), output);
    test::WriteAll(output + "/left-from-before", "an earlier build");
    const QString picture = home.filePath("splash.png");
    const QByteArray pictureBytes = test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cdsplash.png")).left(5000);
    test::WriteAll(picture, pictureBytes);
    const QString icon = home.filePath("product.ico");
    QFile::copy(QStringLiteral(VANTREL_RESOURCE_DIR "/vantrel.ico"), icon);
    values.title = "My Product";
    values.splashfilename = picture;
    values.iconfile = icon;
    QFile::setPermissions(app.dir() + "/bin/Favorites.ini", QFile::ReadOwner); // as on a CD
    build();

    const QString runme = output + "/runme";
    EXPECT_TRUE(QFileInfo(runme).isExecutable());
    EXPECT_EQ(dataResource(runme, "RES_SPLASH"), pictureBytes);
    EXPECT_EQ(dataResource(runme, "RES_CONFIG_INI"), test::ReadAll(settings.BrandIniFile()));
    EXPECT_TRUE(dataResource(runme, "RES_CONFIG_INI").contains("title=\"My Product\""));
    EXPECT_TRUE(dataResource(runme, "RES_CONFIG_INI").contains("brand=1"));
    const auto table = ResourceTable::parse(TSysKit::ReadExeResourceSection(runme).value_or(QByteArray()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->find(RT_GROUP_ICON, ResourceName::fromText("MAINICON"))->data.mid(4, 2),
              test::ReadAll(icon).mid(4, 2)) << "the chosen icon's image count";
    EXPECT_EQ(test::ReadAll(output + "/autorun.inf"), "[autorun]\r\nicon=runme.exe\r\nopen=runme.exe\r\n");
    EXPECT_TRUE(QFile::exists(output + "/bin/apache/apache"));
    EXPECT_TRUE(QDir(output + "/data/mysql").exists());
    EXPECT_TRUE(QDir(output + "/data/vantrel").exists());
    EXPECT_TRUE(QFile::exists(output + "/data/ibdata1")) << "the database files work only complete";
    EXPECT_TRUE(QDir(output + "/www").exists());
    EXPECT_TRUE(QDir(output + "/www").isEmpty());
    EXPECT_FALSE(QFile::exists(output + "/left-from-before"));
    EXPECT_TRUE(QFile::permissions(output + "/bin/Favorites.ini") & QFile::WriteOwner);
    EXPECT_TRUE(steps.contains("Copying the server programs"));
}

TEST_F(RebrandBuild, DefaultPicturesAndNoDatabase) {
    values.splashfilename = home.filePath("deleted-meanwhile.png");
    values.iconfile.clear();
    values.includemysql = "0";
    build();
    const QString runme = output + "/runme";
    EXPECT_EQ(dataResource(runme, "RES_SPLASH"), test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cdsplash.png")));
    const auto table = ResourceTable::parse(TSysKit::ReadExeResourceSection(runme).value_or(QByteArray()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->find(RT_GROUP_ICON, ResourceName::fromText("MAINICON"))->data.mid(4, 2), QByteArray("\x08\x00", 2))
        << "the eight images of RES_CD";
    EXPECT_TRUE(dataResource(runme, "RES_CONFIG_INI").contains("deleted-meanwhile.png"));
    EXPECT_FALSE(QDir(output + "/data").exists());
    EXPECT_FALSE(QDir(output + "/bin/mysql").exists());
    EXPECT_TRUE(QFile::exists(output + "/bin/apache/apache"));
}

TEST_F(RebrandBuild, InstallationWithoutDatabaseFilesGivesNoDataFolder) {
    QDir(app.dir() + "/data/mysql").removeRecursively();
    build();
    EXPECT_FALSE(QDir(output + "/data").exists());
    EXPECT_TRUE(QDir(output + "/bin/mysql").exists());
}

} // namespace
