/*
 * Checks how the server's update text is parsed, how build numbers are compared, how release notes
 * are laid out and which server addresses are accepted. The parser tests run from one table: each
 * body is written in UTF-8, turned into GBK, parsed, and compared with the expected number and
 * notes. The remaining tests cover the size limit and walk through small tables of their own. No
 * network or settings file takes part, since the functions under test are handed their input
 * directly.
 */
#include "support/fakes.h"
#include "update/update_info.h"
#include "update/update_settings.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

struct InfoCase {
    const char* name;
    std::string body; // UTF-8, turned into GBK
    std::optional<std::string> latest; // none: malformed
    std::vector<std::string> notes; // UTF-8
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as a dump of the struct's bytes.
void PrintTo(const InfoCase& c, std::ostream* os)
{
    *os << c.name;
}

// The layout is eight digits, one separator byte, then notes split at "@" after the last byte is
// dropped: "a@b@c@" becomes "a@b@c" and gives three items, while "abc" loses its "c". The
// zero-byte case passes its length, 19, because construction from the literal alone would stop at
// the zero and leave nothing after it to ignore.
const InfoCase infoCases[] = {
    {"NotesSplitAtAt", "20991231 a@b@c@", "20991231", {"a", "b", "c"}},
    {"DoubleAtGivesEmptyItem", "20991231 a@@b@", "20991231", {"a", "", "b"}},
    {"LastByteIsDroppedEvenWithoutFinalAt", "20991231 abc", "20991231", {"ab"}},
    {"SeparatorByteIsSkippedWhateverItIs", "20991231\na@b@", "20991231", {"a", "b"}},
    {"ChineseNotes", "20991231 修复统计@新增帮助@", "20991231", {"修复统计", "新增帮助"}},
    {"OnlyTheBuildNumber", "20991231", "20991231", {}},
    {"NumberAndSeparatorOnly", "20991231 ", "20991231", {}},
    {"TextEndsAtZeroByte", std::string("20991231 a@b@\0c@d@", 19), "20991231", {"a", "b"}},
    {"PathInsteadOfNumber", "../../x1 a@b@", std::nullopt, {}},
    {"SevenDigits", "2099123 a@", std::nullopt, {}},
    {"LetterAmongDigits", "2099l231 a@", std::nullopt, {}},
    {"LeadingBlank", " 20991231 a@", std::nullopt, {}},
    {"SignedNumber", "+2099123 a@", std::nullopt, {}},
    {"FullWidthDigits", "２０９９１２３１ a@", std::nullopt, {}},
    {"Empty", "", std::nullopt, {}},
    {"HtmlErrorPage", "<!DOCTYPE html><title>404</title>", std::nullopt, {}},
};

class UpdateInfoTest : public testing::TestWithParam<InfoCase> { };

TEST_P(UpdateInfoTest, readsTheLayout)
{
    const InfoCase& c = GetParam();
    const std::optional<UpdateInfo> info = parseUpdateInfo(gbk(c.body));
    // This has to be an ASSERT: it ends the test when just one side holds a value, so past the
    // return below both optionals can be dereferenced.
    ASSERT_EQ(info.has_value(), c.latest.has_value());
    if (!info)
        return;
    EXPECT_EQ(info->latestBuild, Text(*c.latest));
    std::vector<Text> expected;
    for (const std::string& note : c.notes)
        expected.push_back(gbk(note));
    EXPECT_EQ(info->notes, expected);
}

INSTANTIATE_TEST_SUITE_P(Update, UpdateInfoTest, testing::ValuesIn(infoCases),
    [](const testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

TEST(UpdateInfoTest, oversizedTextIsNoInformation)
{
    // Nine bytes of number and blank come on top of the limit, so the body is too long by nine.
    // Cut back to exactly the limit it parses, which makes the limit inclusive.
    std::string body = "20991231 " + std::string(MaxUpdateInfoBytes, 'a');
    EXPECT_FALSE(parseUpdateInfo(body));
    body.resize(MaxUpdateInfoBytes);
    EXPECT_TRUE(parseUpdateInfo(body));
}

TEST(UpdateInfoTest, newerOnlyWhenAValidLargerBuildNumber)
{
    // Both conditions matter: the text must be eight digits and the number larger than the running
    // one. The digits are not checked as a calendar date, so "99999999" counts as newer.
    const struct {
        const char* latest;
        bool newer;
    } cases[] = {
        {"20240210", false},
        {"20240209", false},
        {"19991231", false},
        {"20240211", true},
        {"20991231", true},
        {"../../x1", false},
        {"99999999", true},
        {"2099123", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNewerBuild(c.latest, "20240210"), c.newer) << c.latest;
}

TEST(UpdateInfoTest, notesTextPutsAnEmptyLineAfterEveryItem)
{
    // Each item is followed by two line ends, the empty one included, so "a" and "b" end up four
    // line ends apart.
    EXPECT_EQ(releaseNotesText({"a", "", "b"}), "a\r\n\r\n\r\n\r\nb\r\n\r\n");
    EXPECT_EQ(releaseNotesText({}), "");
}

TEST(UpdateSettingsTest, onlyHttpsAddressesAreUsed)
{
    // The scheme is matched without regard to case but kept as typed, and trailing slashes go, so
    // that paths starting with "/" can be appended. A blank, a line end or a missing host makes
    // the whole setting unusable, which is reported as an empty base.
    const struct {
        const char* setting;
        const char* base;
    } cases[] = {
        {"https://update.example.com", "https://update.example.com"},
        {"https://update.example.com/", "https://update.example.com"},
        {"HTTPS://update.example.com/lorvane//", "HTTPS://update.example.com/lorvane"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"http://update.example.com", ""},
        {"update.example.com", ""},
        {"ftp://update.example.com", ""},
        {"https://", ""},
        {"https:///", ""},
        {"https://update example.com", ""},
        {"https://update.example.com\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usableServerBase(c.setting), c.base) << c.setting;
    EXPECT_EQ(usableServerBase(gbk("https://升级.example.com")), "");
}

} // namespace
} // namespace lorvane
