/*
 * Checks IniText, the in-memory INI parser, against tables of cases: reading one value, replacing
 * or adding one key while every other byte stays as it was, removing a key line, and listing a
 * section's keys.
 */
#include "config/ini_text.h"

#include <gtest/gtest.h>

using vantrel::IniText;

namespace {

// expected is nullopt when the key is absent, which differs from an empty value read from
// title="".
struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    std::optional<QString> expected;
};

class IniReadTest : public testing::TestWithParam<ReadCase> {};

// The parameter's name becomes the test name through the lambda at the end of the instantiation.
TEST_P(IniReadTest, ReadsAsTheProfileFunctionsDo) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniText(c.file).value(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.expected);
}

// 2047 characters is the longest value read back; the longer_value_cut_to_2047 case shows two more
// characters are dropped.
const QString longValue(2047, QLatin1Char('x'));

// The read rules: names and values are trimmed and matched regardless of case, and one matching
// pair of quotes is removed while mismatched quotes stay. Only the first section of a name is
// searched, and within it the first key wins. A key splits at the first equals sign, lines without
// one and lines starting with a semicolon are not keys, a header ends at its last bracket, a
// bracket never closed starts no section, a leading byte order mark is skipped, and CR alone ends
// a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(
        ReadCase{"plain", "[INI]\r\nport=80\r\n", "INI", "port", QString("80")},
        ReadCase{"double_quotes_removed", "[INI]\ntitle=\"  My Site  \"\n", "INI", "title",
                 QString("  My Site  ")},
        ReadCase{"single_quotes_removed", "[INI]\ntitle='a b'\n", "INI", "title", QString("a b")},
        ReadCase{"empty_quotes_read_empty", "[INI]\ntitle=\"\"\n", "INI", "title", QString("")},
        ReadCase{"mismatched_quotes_kept", "[INI]\ntitle=\"a'\n", "INI", "title", QString("\"a'")},
        ReadCase{"blanks_trimmed", "  [ INI ]  \n\t port =  8080 \t\n", "ini", "PORT", QString("8080")},
        ReadCase{"case_blind_names", "[Browser]\nBrowserPath=x\n", "BROWSER", "browserpath", QString("x")},
        ReadCase{"missing_section", "[INI]\nport=80\n", "Other", "port", std::nullopt},
        ReadCase{"missing_key", "[INI]\nport=80\n", "INI", "ip", std::nullopt},
        ReadCase{"empty_file", "", "INI", "port", std::nullopt},
        ReadCase{"first_section_only", "[INI]\na=1\n[INI]\nb=2\n", "INI", "b", std::nullopt},
        ReadCase{"first_key_wins", "[INI]\na=1\na=2\n", "INI", "a", QString("1")},
        ReadCase{"line_without_equals_is_no_key", "[INI]\nport\nport=81\n", "INI", "port", QString("81")},
        ReadCase{"comment_is_no_key", "[INI]\n;port=1\nport=2\n", "INI", "port", QString("2")},
        ReadCase{"split_at_first_equals", "[INI]\nurl=a=b=c\n", "INI", "url", QString("a=b=c")},
        ReadCase{"section_name_up_to_last_bracket", "[a]b]\nk=v\n", "a]b", "k", QString("v")},
        ReadCase{"cr_only_line_ends", "[INI]\rport=82\rip=x\r", "INI", "ip", QString("x")},
        ReadCase{"key_in_next_section_not_found", "[A]\n[B]\nk=v\n", "A", "k", std::nullopt},
        ReadCase{"bytes_outside_ascii", "[INI]\ntitle=Caf\xc3\xa9 \xe2\x82\xac\n", "INI", "title",
                 QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac")},
        ReadCase{"value_of_2047_characters", "[INI]\nv=" + longValue.toLatin1() + "\n", "INI", "v",
                 longValue},
        ReadCase{"byte_order_mark_crlf", "\xEF\xBB\xBF[Browser]\r\nBrowserPath=/b\r\n", "Browser",
                 "BrowserPath", QString("/b")},
        ReadCase{"byte_order_mark_lf", "\xEF\xBB\xBF[Browser]\nBrowserPath=/b\n", "Browser", "BrowserPath",
                 QString("/b")},
        ReadCase{"unclosed_bracket_is_no_header", "[A]\n[abc\nk=v\n", "A", "k", QString("v")},
        ReadCase{"unclosed_bracket_names_no_section", "[abc\nk=v\n", "abc", "k", std::nullopt},
        ReadCase{"longer_value_cut_to_2047", "[INI]\nv=" + longValue.toLatin1() + "yz\n", "INI", "v",
                 longValue}),
    [](const testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// before is the text given to IniText and after is the exact text expected from bytes() once
// setValue has run.
struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, ChangesOnlyTheLineConcerned) {
    const WriteCase& c = GetParam();
    // The value goes in as UTF-8, as the other_bytes_untouched case shows with two bytes written
    // back unchanged.
    IniText text(c.before);
    text.setValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromUtf8(c.value));
    EXPECT_EQ(text.bytes(), c.after);
}

// An existing key is rewritten in place as key=value with the key's spelling from the call, the
// spaces around the equals sign dropped, and the line's own line end kept. A new key goes after
// the section's last key line, before blank and comment lines, or right after the header of an
// empty section, always ending in CRLF. A missing section is appended at the end with no blank
// line, an unterminated last line first gets CRLF, only the first of duplicate sections changes,
// and a byte order mark stays first.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(WriteCase{"in_place_keeps_line_end", "[INI]\nport = 80\nip=x\n", "INI", "PORT", "81",
                              "[INI]\nPORT=81\nip=x\n"},
                    WriteCase{"new_key_after_last_key", "[INI]\r\na=1\r\n\r\n; note\r\n[B]\r\n", "INI", "b",
                              "2", "[INI]\r\na=1\r\nb=2\r\n\r\n; note\r\n[B]\r\n"},
                    WriteCase{"new_key_in_empty_section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\r\n[B]\n"},
                    WriteCase{"new_key_after_unterminated_last_line", "[A]\nk=v", "A", "n", "w",
                              "[A]\nk=v\r\nn=w\r\n"},
                    WriteCase{"new_section_at_end_without_blank_line", "[A]\r\nk=v\r\n", "INI", "title",
                              "\"x\"", "[A]\r\nk=v\r\n[INI]\r\ntitle=\"x\"\r\n"},
                    WriteCase{"new_section_after_unterminated_line", "[A]\nk=v", "B", "x", "1",
                              "[A]\nk=v\r\n[B]\r\nx=1\r\n"},
                    WriteCase{"new_file", "", "INI", "port", "80", "[INI]\r\nport=80\r\n"},
                    WriteCase{"first_of_duplicate_sections", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "3",
                              "[A]\nk=3\n[A]\nk=2\n"},
                    WriteCase{"byte_order_mark_kept_first_section_found", "\xEF\xBB\xBF[A]\r\nk=1\r\n",
                              "A", "k", "2", "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
                    WriteCase{"byte_order_mark_alone_new_section", "\xEF\xBB\xBF", "A", "k", "v",
                              "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
                    WriteCase{"key_after_unclosed_bracket_stays_in_section", "[A]\nk=1\n[abc\n", "A", "n",
                              "2", "[A]\nk=1\nn=2\r\n[abc\n"},
                    WriteCase{"other_bytes_untouched", "\xff\xfe junk\n[A]\nk=\xe9\n", "A", "n", "\xc3\xa9",
                              "\xff\xfe junk\n[A]\nk=\xe9\nn=\xc3\xa9\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& p) { return std::string(p.param.name); });

TEST(IniText, RemovesTheKeyLineWithItsLineEnd) {
    IniText text("[DIRS]\r\nA=1\r\nB=2\r\n[URLS]\r\nB=3\r\n");
    // Only the key of the URLS section goes, matched regardless of case, with its CRLF; B in DIRS
    // stays.
    EXPECT_TRUE(text.removeKey("urls", "b"));
    // A second removal of the same key and a missing section both return false and change nothing.
    EXPECT_FALSE(text.removeKey("URLS", "B"));
    EXPECT_FALSE(text.removeKey("NONE", "A"));
    EXPECT_EQ(text.bytes(), QByteArray("[DIRS]\r\nA=1\r\nB=2\r\n[URLS]\r\n"));
}

TEST(IniText, ListsKeysInFileOrderSkippingCommentsAndNonKeys) {
    const IniText text("[A]\nz=1\n;c=2\nplain\n y = 3\nz=4\n[B]\nq=1\n");
    // Keys come in file order with duplicates kept and blanks trimmed; the comment, the line
    // without an equals sign and the next section's q are left out.
    EXPECT_EQ(text.keys("a"), (QList<QString>{"z", "y", "z"}));
    EXPECT_TRUE(text.keys("missing").isEmpty());
}

} // namespace
