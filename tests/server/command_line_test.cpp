/*
 * Runs SplitCommandLine over a table of texts and their expected argument lists. Runs of
 * whitespace separate arguments, and double quotes group text into one argument, even in mid-word.
 * A doubled quote inside quotes yields one literal quote. Backslashes stay literal unless a quote
 * follows them. An unterminated quote runs to the end of the text.
 */
#include "server/command_line.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    QStringList expected;
};

// Lets failures show the case's text instead of raw bytes.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << '[' << c.text << ']';
}

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeTheDesktopRuntime) {
    EXPECT_EQ(vantrel::SplitCommandLine(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}}, SplitCase{"a  b\tc", {"a", "b", "c"}},
                    SplitCase{"--app=\"{url}\" -x", {"--app={url}", "-x"}},
                    SplitCase{"\"/opt/my browser/run\" \"http://127.0.0.1:81\"",
                              {"/opt/my browser/run", "http://127.0.0.1:81"}},
                    SplitCase{"\"\"", {""}}, SplitCase{"a\"b c\"d", {"ab cd"}},
                    SplitCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}}, SplitCase{"a\\\\b", {"a\\\\b"}},
                    SplitCase{"a\\\"b", {"a\"b"}}, SplitCase{"\"a\\\\\" b", {"a\\", "b"}},
                    SplitCase{"\"unterminated quote", {"unterminated quote"}}),
    [](const testing::TestParamInfo<SplitCase>& p) { return "case" + std::to_string(p.index); });

} // namespace
