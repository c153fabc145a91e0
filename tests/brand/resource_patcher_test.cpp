/*
 * Tests the patcher that rewrites the resource section embedded in an ELF executable, both through
 * the program's own /config, /splash and /icon commands run on a copy of it and through direct
 * calls to ReplaceMainIcon and TSysKit::SetExeIcon. Results are read back by parsing the section
 * with ResourceTable and compared with the bytes written or with the table from before the patch.
 * The fixture copies the executable into a temporary folder and makes it writable and executable.
 * Failure cases check that the target's bytes are unchanged, and the last test kills the command
 * at staggered moments to check that the target is replaced whole.
 */
#include "brand/file.h"
#include "brand/resource_patcher.h"
#include "config/elf_sections.h"
#include "config/file_ops.h"
#include "config/little_endian.h"
#include "config/platform_files.h"
#include "config/resource_table.h"
#include "config/resources.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Parses the resource section of file; a missing section or a failed parse records a test failure
// and gives an empty table so the test can go on.
ResourceTable tableOf(const QString& file) {
    const auto section = TSysKit::ReadExeResourceSection(file);
    const auto table = section ? ResourceTable::parse(section->toStdString()) : std::nullopt;
    EXPECT_TRUE(table) << file.toStdString();
    return table.value_or(ResourceTable());
}

// One resource's bytes, or "(missing)" so an absent resource fails the comparison visibly.
QByteArray resource(const QString& file, quint16 type, const ResourceName& name) {
    const ResourceTable table = tableOf(file);
    const Resource* found = table.find(type, name);
    return found ? QByteArray::fromStdString(found->data) : QByteArray("(missing)");
}

// An icon file of the given images (their bytes), type 1.
QByteArray icoOf(const QList<QByteArray>& images, quint16 type = 1) {
    QByteArray ico;
    AppendLe<quint16>(ico, 0);
    AppendLe<quint16>(ico, type);
    AppendLe<quint16>(ico, static_cast<quint16>(images.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (const QByteArray& image : images) {
        ico += QByteArray("\x20\x20\x00\x00\x01\x00\x20\x00", 8);
        // The entry ends with the image's size and offset, little-endian 32-bit words.
        AppendLe<quint32>(ico, static_cast<quint32>(image.size()));
        AppendLe<quint32>(ico, offset);
        offset += static_cast<quint32>(image.size());
    }
    for (const QByteArray& image : images) {
        ico += image;
    }
    return ico;
}

class Patcher : public testing::Test {
protected:
    void SetUp() override {
        target = dir.filePath("runme");
        ASSERT_TRUE(QFile::copy(test::VantrelExe(), target));
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(test::WriteAll(path, bytes));
        return path;
    }
    // Runs the program's own command; its exit code.
    int run(const QStringList& arguments, QByteArray* errors = nullptr) {
        QProcess command;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY and WAYLAND_DISPLAY the child process sees no graphical session.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        command.setProcessEnvironment(environment);
        command.start(test::VantrelExe(), arguments);
        EXPECT_TRUE(command.waitForFinished(30000));
        if (errors) {
            *errors = command.readAllStandardError();
        }
        return command.exitCode();
    }

    QTemporaryDir dir;
    QString target;
};

TEST_F(Patcher, CommandsWriteTheNewBytesAndKeepEverythingElse) {
    const ResourceTable before = tableOf(target);
    const QByteArray config = "[INI]\r\ntitle=Patched\r\nport=9090\r\n";
    const QByteArray splash = test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cdsplash.png"));
    const QByteArray ico = test::ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/cd.ico"));
    // Each command takes the target and a file with the new bytes; exit code 0 means it patched.
    EXPECT_EQ(run({"/config", target, write("settings.ini", config)}), 0);
    EXPECT_EQ(run({"/splash", target, write("picture.png", splash)}), 0);
    EXPECT_EQ(run({"/icon", target, write("icon.ico", ico)}), 0);

    // The config lookup uses a lower-case name, so a match here means names are found regardless
    // of case.
    EXPECT_EQ(resource(target, RT_RCDATA, ResourceName::fromText("res_config_ini")), config);
    EXPECT_EQ(resource(target, RT_RCDATA, ResourceName::fromText("RES_SPLASH")), splash);
    const QByteArray group = resource(target, RT_GROUP_ICON, ResourceName::fromText("MAINICON"));
    // The group counts 8 images, the same as cd.ico.
    ASSERT_EQ(ReadLe<quint16>(group, 4), 8);
    for (quint16 i = 0; i < 8; ++i) {
        // In the ico file each 16-byte entry holds the size at byte 8 and the offset at byte 12;
        // each 14-byte group entry holds the image's id at byte 12, numbered from 1.
        const quint32 size = ReadLe<quint32>(ico, 6 + 16 * i + 8);
        const quint32 offset = ReadLe<quint32>(ico, 6 + 16 * i + 12);
        EXPECT_EQ(ReadLe<quint16>(group, 6 + 14 * i + 12), i + 1);
        // Each RT_ICON resource with that id holds exactly the image's bytes cut from the ico
        // file.
        EXPECT_EQ(resource(target, RT_ICON, ResourceName::fromId(i + 1u)), ico.mid(offset, size));
    }
    // Resources the commands did not touch keep the bytes they had before.
    for (const char* kept : {"RES_AUTORUN", "RES_CD", "RES_CDSPLASH"}) {
        EXPECT_EQ(resource(target, RT_RCDATA, ResourceName::fromText(kept)),
                  QByteArray::fromStdString(before.find(RT_RCDATA, ResourceName::fromText(kept))->data))
            << kept;
    }
    // Still an executable that readelf accepts and that runs: it patches another copy.
    QProcess readelf;
    readelf.start("readelf", {"-S", "-W", target});
    ASSERT_TRUE(readelf.waitForFinished());
    EXPECT_EQ(readelf.exitCode(), 0);
    EXPECT_TRUE(readelf.readAllStandardError().isEmpty());
    // The patched target itself patches another copy, which shows it still runs.
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QFile::copy(test::VantrelExe(), other));
    QProcess patched;
    patched.start(target, {"/config", other, dir.filePath("settings.ini")});
    ASSERT_TRUE(patched.waitForFinished(30000));
    EXPECT_EQ(patched.exitCode(), 0);
    EXPECT_EQ(resource(other, RT_RCDATA, ResourceName::fromText("RES_CONFIG_INI")), config);

    // The same sizes again: the file keeps its size.
    const qint64 size = QFileInfo(target).size();
    QByteArray sameSize = config;
    sameSize.replace("9090", "9191");
    EXPECT_EQ(run({"/config", target, write("settings.ini", sameSize)}), 0);
    EXPECT_EQ(run({"/icon", target, dir.filePath("icon.ico")}), 0);
    EXPECT_EQ(QFileInfo(target).size(), size);
    EXPECT_EQ(resource(target, RT_RCDATA, ResourceName::fromText("RES_CONFIG_INI")), sameSize);
}

TEST_F(Patcher, IconFilesAreCheckedAndAFailureLeavesTheTargetAsItWas) {
    const QByteArray original = test::ReadAll(target);
    // One 40-byte image after a 6-byte header and one 16-byte entry: 62 bytes, the image ending
    // exactly at the file's end.
    QByteArray exactEnd = icoOf({QByteArray(40, 'a')});
    QByteArray pastEnd = exactEnd;
    // Byte 6 + 8 is the low byte of the first entry's size field, so 40 becomes 41.
    pastEnd[6 + 8] = 41; // the image is one byte longer than the file holds
    QByteArray overflow = exactEnd;
    overflow.replace(6 + 8, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
    // IconFileLimit minus the 22 bytes of header and one entry gives a file of exactly the limit;
    // one byte more exceeds it, as the assertions below confirm.
    QByteArray limit = icoOf({QByteArray(IconFileLimit - 22, 'b')});
    QByteArray pastLimit = icoOf({QByteArray(IconFileLimit - 21, 'b')});
    const struct {
        const char* what;
        QByteArray ico;
        const char* error; // empty: patched
    } cases[] = {
        {"5 bytes", "\0\0\1\0\0", "Resource update error: Icon file is invalid"},
        {"MZ", "MZ" + exactEnd.mid(2), "Resource update error: Icon file is invalid"},
        {"directory cut short", exactEnd.left(20), "Resource update error: Icon file is invalid"},
        {"one byte past the end", pastEnd, "Resource update error: Icon file is invalid"},
        {"32-bit overflow", overflow, "Resource update error: Icon file is invalid"},
        {"1,048,577 bytes", pastLimit, "Resource update error: Icon file is too large"},
        {"ends exactly at the end", exactEnd, ""},
        {"1,048,576 bytes", limit, ""},
        {"no images", icoOf({}), ""},
    };
    ASSERT_EQ(limit.size(), IconFileLimit);
    ASSERT_EQ(pastLimit.size(), IconFileLimit + 1);
    // Each case starts again from the original bytes, so one case's outcome cannot carry into the
    // next.
    for (const auto& c : cases) {
        test::WriteAll(target, original);
        const QString ico = write("test.ico", c.ico);
        try {
            // A success must change the target; a ResourceUpdateError must carry the case's
            // message and leave the target byte for byte as before.
            ReplaceMainIcon(TSysKit::NativePath(target), TSysKit::NativePath(ico));
            EXPECT_STREQ(c.error, "") << c.what;
            EXPECT_NE(test::ReadAll(target), original) << c.what;
        } catch (const ResourceUpdateError& error) {
            EXPECT_STREQ(error.what(), c.error) << c.what;
            EXPECT_EQ(test::ReadAll(target), original) << c.what;
        }
    }
    // No images: the old group and all its images go, an empty group stays.
    const ResourceTable table = tableOf(target);
    EXPECT_EQ(table.find(RT_GROUP_ICON, ResourceName::fromText("MAINICON"))->data, std::string("\0\0\1\0\0\0", 6));
    EXPECT_EQ(table.find(RT_ICON, ResourceName::fromId(1)), nullptr);

    // A missing icon file throws EFileError rather than ResourceUpdateError, with error code 2 and
    // the system's text for it.
    try {
        ReplaceMainIcon(TSysKit::NativePath(target), TSysKit::NativePath(dir.filePath("no-such.ico")));
        ADD_FAILURE() << "a missing icon file was accepted";
    } catch (const EFileError& error) {
        EXPECT_EQ(error.ErrorCode, 2u);
        EXPECT_STREQ(error.what(), "No such file or directory");
    }
}

// Writes a MAINICON group of 15 images with ids 100 to 114 and language LANG_EN_US straight into
// the target's ELF section, then sets a one-image icon whose file type word is 2.
TEST_F(Patcher, FifteenImagesGiveWayToOneWithTheOldHeaderWords) {
    ResourceTable table = tableOf(target);
    std::string group;
    AppendLe<quint16>(group, 0);
    AppendLe<quint16>(group, 1);
    AppendLe<quint16>(group, 15);
    for (quint16 i = 0; i < 15; ++i) {
        // Twelve filler bytes of each 14-byte group entry, followed by the image's id.
        group += std::string(12, 'e');
        AppendLe<quint16>(group, static_cast<quint16>(100 + i));
        table.set({RT_ICON, ResourceName::fromId(100u + i), LANG_NEUTRAL, std::string(10, 'x')});
    }
    table.set({RT_GROUP_ICON, ResourceName::fromText("MAINICON"), LANG_EN_US, group});
    const auto file =
        platform::ReplaceElfSection(test::ReadAll(target).toStdString(), ResourceSectionName, table.serialize());
    ASSERT_TRUE(file);
    test::WriteAll(target, QByteArray::fromStdString(*file));

    TSysKit::SetExeIcon(TSysKit::NativePath(target), TSysKit::NativePath(write("one.ico", icoOf({QByteArray(30, 'n')}, 2))));
    const ResourceTable patched = tableOf(target);
    const Resource* newGroup = patched.find(RT_GROUP_ICON, ResourceName::fromText("MAINICON"));
    ASSERT_NE(newGroup, nullptr);
    // 20 bytes: the 6-byte header and a single 14-byte entry.
    EXPECT_EQ(newGroup->data.size(), 20);
    EXPECT_EQ(newGroup->language, LANG_EN_US);
    EXPECT_EQ(ReadLe<quint16>(newGroup->data, 2), 1) << "the old group's type word is kept";
    // The single entry's id, at byte 18, is 1: new images are numbered from 1.
    EXPECT_EQ(ReadLe<quint16>(newGroup->data, 18), 1);
    // All 15 old images are removed.
    for (quint32 id = 100; id < 115; ++id) {
        EXPECT_EQ(patched.find(RT_ICON, ResourceName::fromId(id)), nullptr) << id;
    }
    const Resource* image = patched.find(RT_ICON, ResourceName::fromId(1));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, std::string(30, 'n'));
    // The new image takes the old group's language, not the neutral one the old images had.
    EXPECT_EQ(image->language, LANG_EN_US);
}

TEST_F(Patcher, ReadOnlyTargetIsPatchedAndAnInvalidIconEndsWithTheError) {
    // Without the owner's write permission the command still patches.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(run({"/splash", target, write("p.bin", "new picture")}), 0);
    EXPECT_EQ(resource(target, RT_RCDATA, ResourceName::fromText("RES_SPLASH")), "new picture");
    EXPECT_TRUE(QFile::permissions(target) & QFile::WriteOwner) << "the attribute stays cleared";

    const QByteArray before = test::ReadAll(target);
    QByteArray errors;
    // A failed command exits with 1, prints the error after "Application Error: " and leaves the
    // file as it was.
    EXPECT_EQ(run({"/icon", target, write("bad.ico", "MZ not an icon")}, &errors), 1);
    EXPECT_TRUE(errors.contains("Application Error: Resource update error: Icon file is invalid")) << errors.data();
    EXPECT_EQ(test::ReadAll(target), before);
}

// Killed at any moment of a patch, the target is the old file or the new one, never a mix.
TEST_F(Patcher, KilledPatchLeavesTheOldOrTheNewFile) {
    const QByteArray original = test::ReadAll(target);
    const QString ico = write("big.ico", icoOf({QByteArray(900000, 'z')}));
    QByteArray patched;
    {
        const QString copy = dir.filePath("reference");
        test::WriteAll(copy, original);
        ReplaceMainIcon(TSysKit::NativePath(copy), TSysKit::NativePath(ico));
        patched = test::ReadAll(copy);
    }
    int sawOld = 0, sawNew = 0;
    // Kills at delays from 0 to 58.5 ms in steps of 1.5 ms; after each kill the target must equal
    // the old or the new file exactly.
    for (int delay = 0; delay < 40; ++delay) {
        test::WriteAll(target, original);
        QProcess command;
        command.start(test::VantrelExe(), {"/icon", target, ico});
        ASSERT_TRUE(command.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(delay * 1500));
        command.kill();
        command.waitForFinished();
        const QByteArray now = test::ReadAll(target);
        ASSERT_TRUE(now == original || now == patched) << "a mixed file after " << delay * 1.5 << " ms";
        (now == original ? sawOld : sawNew)++;
    }
    EXPECT_GT(sawOld + sawNew, 0);
}

} // namespace
