/*
 * Checks the resource table the build puts in the program and the ELF helpers that rewrite it. The
 * data and icon resources found in the built executable are compared with the source files they
 * came from, the section patcher is compared with the same change made in memory, and a table is
 * parsed back from its own serialized bytes.
 */
#include "brand/icon_group.h"
#include "config/elf_sections.h"
#include "config/errors.h"
#include "config/file_ops.h"
#include "config/resource_table.h"
#include "config/resources.h"
#include "test_paths.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace TSysKit;
using namespace vantrel;
using vantrel::test::ReadAll;

namespace {

// VANTREL_RESOURCE_DIR is a build-time path to the source resource files.
QByteArray sourceResource(const char* name) {
    return ReadAll(QStringLiteral(VANTREL_RESOURCE_DIR "/") + QLatin1String(name));
}

std::string bytesOf(const QByteArray& bytes) {
    return bytes.toStdString();
}

// A missing section or a table that fails to parse is recorded as a failure, and an empty table
// comes back so the test can go on.
ResourceTable tableOf(const QString& executable) {
    const auto section = ReadExeResourceSection(executable);
    EXPECT_TRUE(section.has_value());
    const auto table = ResourceTable::parse(bytesOf(section.value_or(QByteArray())));
    EXPECT_TRUE(table.has_value());
    return table.value_or(ResourceTable());
}

TEST(Resources, BuiltProgramCarriesItsDataResources) {
    const QString exe = test::VantrelExe();
    EXPECT_EQ(FindDataResource(exe, "res_Config_ini"), sourceResource("config.ini"));
    EXPECT_EQ(FindDataResource(exe, "RES_SPLASH"), sourceResource("splash.png"));

    const QByteArray autorun = FindDataResource(exe, "res_autorun").value_or(QByteArray());
    // The 43 bytes of this text are checked again after SaveResourceToFile further down.
    EXPECT_EQ(autorun, QByteArray("[autorun]\r\nicon=runme.exe\r\nopen=runme.exe\r\n"));
    EXPECT_EQ(autorun.size(), 43);

    const QByteArray cd = FindDataResource(exe, "RES_CD").value_or(QByteArray());
    ASSERT_TRUE(IcoDataIsValid(bytesOf(cd)));
    // The 16-bit value at offset 4 of an ICO header is its image count, so RES_CD must hold 8
    // images.
    EXPECT_EQ(qFromLittleEndian<quint16>(cd.constData() + 4), 8);

    const QImage splash =
        QImage::fromData(FindDataResource(exe, "RES_CDSPLASH").value_or(QByteArray()), "PNG");
    EXPECT_EQ(splash.size(), QSize(424, 222));
    EXPECT_FALSE(FindDataResource(exe, "RES_NONE").has_value());
}

TEST(Resources, BuiltProgramCarriesTheIconGroupWithItsImages) {
    const ResourceTable table = tableOf(test::VantrelExe());
    const Resource* group = table.find(RT_GROUP_ICON, ResourceName::fromText("mainicon"));
    ASSERT_NE(group, nullptr);
    const QByteArray ico = sourceResource("vantrel.ico");
    // The group's count must match the ICO file's, and its data must be one header plus one entry
    // per image, nothing more.
    const quint16 count = qFromLittleEndian<quint16>(group->data.data() + 4);
    EXPECT_EQ(count, qFromLittleEndian<quint16>(ico.constData() + 4));
    ASSERT_EQ(group->data.size(), IcoHeaderSize + GroupEntrySize * count);
    for (quint16 i = 0; i < count; ++i) {
        // Each group entry sits after the 6-byte header and carries at offset 12 the id under
        // which its image is stored as RT_ICON.
        const quint16 id = qFromLittleEndian<quint16>(group->data.data() + 6 + GroupEntrySize * i + 12);
        const Resource* image = table.find(RT_ICON, ResourceName::fromId(id), LANG_EN_US);
        ASSERT_NE(image, nullptr) << "image " << id;
        // In the ICO directory each entry gives the image's size at offset 8 and its file offset
        // at offset 12; the stored image must equal those bytes.
        const quint32 size = qFromLittleEndian<quint32>(ico.constData() + 6 + IcoEntrySize * i + 8);
        const quint32 offset = qFromLittleEndian<quint32>(ico.constData() + 6 + IcoEntrySize * i + 12);
        EXPECT_EQ(image->data, bytesOf(ico.mid(offset, size)));
    }
}

TEST(Resources, ReadelfStillAcceptsTheProgram) {
    QProcess readelf;
    // readelf -S -W lists the section headers; exit code 0, nothing on standard error and
    // .vantrel_res in the list mean the rewritten program still parses.
    readelf.start("readelf", {"-S", "-W", test::VantrelExe()});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    EXPECT_EQ(readelf.exitCode(), 0);
    EXPECT_EQ(readelf.readAllStandardError(), QByteArray());
    EXPECT_TRUE(readelf.readAllStandardOutput().contains(".vantrel_res"));
}

// The patcher copies the program file inside the kernel with the new section in place: the result
// is the one the change in memory gives, whichever way the section moves, and the window module
// that the file also carries stays as it was.
TEST(ElfSections, TheCopyWithANewSectionIsTheChangeMadeInMemory) {
    std::string file = bytesOf(ReadAll(test::VantrelExe()));
    const std::string module = platform::FindElfSection(file, ".vantrel_window").value_or(std::string());
    ASSERT_FALSE(module.empty());
    // The current size sets the first change just larger than the section; once that has moved it
    // to the end, the same length again is "same size, at the end".
    const size_t size = platform::FindElfSection(file, ResourceSectionName)->size();
    const struct {
        const char* what;
        std::string contents;
    } changes[] = {
        {"larger: moves to the end", std::string(size + 5, 'a')},
        {"same size, at the end", std::string(size + 5, 'b')},
        {"smaller, at the end", std::string(100, 'c')},
        {"empty", std::string()},
        {"larger again", std::string(3000, 'd')},
    };
    QTemporaryDir dir;
    for (const auto& change : changes) {
        const QString source = dir.filePath("source"), copy = dir.filePath("copy");
        test::WriteAll(source, QByteArray::fromStdString(file));
        QFile from(source), to(copy);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // The copy works on the two open descriptors and returns 0 on success, otherwise an error
        // number.
        EXPECT_EQ(platform::CopyElfReplacingSection(from.handle(), to.handle(), ResourceSectionName, change.contents), 0)
            << change.what;
        to.close();
        const auto expected = platform::ReplaceElfSection(file, ResourceSectionName, change.contents);
        ASSERT_TRUE(expected) << change.what;
        EXPECT_TRUE(bytesOf(ReadAll(copy)) == *expected) << change.what;
        EXPECT_EQ(platform::FindElfSection(*expected, ResourceSectionName), change.contents) << change.what;
        EXPECT_EQ(platform::FindElfSection(*expected, ".vantrel_window"), module) << change.what;
        // Each round starts from the previous round's result, so the five changes build on one
        // another.
        file = *expected;
    }
    QFile text(dir.filePath("text")), out(dir.filePath("out"));
    test::WriteAll(text.fileName(), "no ELF file");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite));
    // A file that is not ELF gives ENOEXEC.
    EXPECT_EQ(platform::CopyElfReplacingSection(text.handle(), out.handle(), ResourceSectionName, "x"), ENOEXEC);
}

// This test program carries the same table, so these go through the running program's own reader.
TEST(Resources, RunningProgramReadsAndSavesItsOwnResources) {
    EXPECT_EQ(ReadResourceText("res_Config_ini"), sourceResource("config.ini"));
    try {
        ReadResourceText("RES_MISSING");
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Resource RES_MISSING not found");
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("autorun.inf");
    ASSERT_TRUE(test::WriteAll(file, QByteArray(500, '#')));
    // RES_AUTORUN matches the res_autorun resource read earlier, and the 500-byte file ends as its
    // 43 bytes, so the save replaces the file whole.
    SaveResourceToFile("RES_AUTORUN", file);
    EXPECT_EQ(ReadAll(file).size(), 43);
}

// set replaces an entry with the same type, the same name regardless of case, and the same
// language; another language is a new entry, which makes three in all.
TEST(ResourceTable, RoundTripsAndReplacesByTypeNameAndLanguage) {
    ResourceTable table;
    table.set({RT_RCDATA, ResourceName::fromText("res_a"), LANG_NEUTRAL, "abc"});
    table.set({RT_ICON, ResourceName::fromId(7), LANG_EN_US, std::string("\0\1\2", 3)});
    table.set({RT_RCDATA, ResourceName::fromText("RES_A"), LANG_NEUTRAL, "replaced"});
    table.set({RT_RCDATA, ResourceName::fromText("RES_A"), LANG_EN_US, "other language"});
    const auto copy = ResourceTable::parse(table.serialize());
    ASSERT_TRUE(copy.has_value());
    ASSERT_EQ(copy->entries().size(), 3);
    EXPECT_EQ(copy->find(RT_RCDATA, ResourceName::fromText("Res_A"))->data, "replaced");
    EXPECT_EQ(copy->find(RT_ICON, ResourceName::fromId(7))->data, std::string("\0\1\2", 3));
    // A name looked up under another type finds nothing, even though an RT_ICON entry has id 7.
    EXPECT_EQ(copy->find(RT_RCDATA, ResourceName::fromId(7)), nullptr);
    const std::string bytes = table.serialize();
    // Four bytes cut off the end, or text that is not a table at all, must fail to parse.
    EXPECT_FALSE(ResourceTable::parse(bytes.substr(0, bytes.size() - 4)).has_value()); // cut short
    EXPECT_FALSE(ResourceTable::parse("not a table at all").has_value());
}

} // namespace
