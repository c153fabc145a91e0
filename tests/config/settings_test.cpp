/*
 * Checks how settings flags are read and how the config and brand INI files are rebuilt.
 * Config.ini is copied from the bundled resource on every extraction, and Brand.ini is rewritten
 * with its defaults in a fixed key order. The fixture points XDG_DATA_HOME at a fresh temporary
 * folder for each test and unsets it afterwards.
 */
#include "config/directories.h"
#include "config/ini_file.h"
#include "config/settings.h"
#include "test_paths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override { qputenv("XDG_DATA_HOME", data.path().toUtf8()); }
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }
    QTemporaryDir data;
    AppSettings settings;
};

TEST(SettingsFlag, OnlyZeroIsOff) {
    EXPECT_FALSE(IsFlagOn("0"));
    // Only the exact text "0" is off: an empty value, "00", a padded " 0" and "false" all count as
    // on.
    for (const char* on : {"", "1", "yes", "00", " 0", "false"}) {
        EXPECT_TRUE(IsFlagOn(on)) << on;
    }
}

TEST_F(SettingsTest, ConfigComesFromTheResourceAtEveryExtraction) {
    const QString file = settings.ExtractConfigIni();
    EXPECT_EQ(file, TSysKit::WorkDir() + "/Config.ini");
    EXPECT_EQ(settings.ConfigIniFile(), file);
    EXPECT_EQ(test::ReadAll(file), test::ReadAll(VANTREL_RESOURCE_DIR "/config.ini"));
    EXPECT_EQ(settings.ReadConfig("ip"), "127.0.0.1");
    EXPECT_EQ(settings.ReadConfig("title"), "");

    settings.WriteConfig("port", "9999");
    EXPECT_EQ(settings.ReadConfig("port"), "9999");
    // A second extraction copies the resource over the edited file, so the written port is lost.
    settings.ExtractConfigIni();
    EXPECT_NE(settings.ReadConfig("port"), "9999");
}

TEST_F(SettingsTest, BrandIsResetToTheDefaultsInOrder) {
    // The first reset creates Brand.ini so the writes below have a file to edit; the second reset
    // must drop those edits.
    settings.ResetBrandIni();
    settings.WriteBrand("title", "\"My Product\"");
    settings.WriteBrand("showsplash", "0");
    const QString file = settings.ResetBrandIni();
    EXPECT_EQ(file, TSysKit::WorkDir() + "/Brand.ini");
    EXPECT_EQ(settings.BrandIniFile(), file);
    EXPECT_EQ(test::ReadAll(file),
              QByteArray("[INI]\r\nsplashfilename=\r\ntitle=\"\"\r\niconfile=\r\ntoolbar=1\r\n"
                         "statusbar=1\r\ntrayicon=0\r\nfullscreen=0\r\nip=127.0.0.1\r\n"
                         "port=80\r\ndatadir=\r\nsrcdir=\r\noutputdir=\r\n"
                         "copyfilestoharddisk=0\r\nbrand=1\r\nincludemysql=1\r\n"
                         "showsplash=0\r\n"));
    // The file holds title="" with its quotes, but reading gives the empty string.
    EXPECT_EQ(settings.ReadBrand("title"), "");
}

} // namespace
