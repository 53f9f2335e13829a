#include "settings/settings_store.h"
#include "settings/zodiac_year.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "tally/category_table.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::FileStamp;
using test::FixedClock;
using test::gbk;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

TEST(ZodiacYearSetting, OnlyEmptyAYearInRangeOrAutomaticIsValid)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"自动", "自动"},
        {"2026", "2026"},
        {"1900", "1900"},
        {"2100", "2100"},
        {"1899", ""},
        {"2101", ""},
        {"0000", ""},
        {"02026", ""},
        {"+2026", ""},
        {"2026年", ""},
        {"２０２６", ""},
        {"自动 ", ""},
        {"auto", ""},
        {"马", ""},
    };
    for (const auto& [stored, valid] : cases) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(validZodiacYearValue(gbk(stored)), gbk(valid));
    }
}

TEST(ZodiacYearSetting, YearInForce)
{
    struct Case {
        const char* stored;
        LocalTime today;
        int year;
        bool automatic = true;
    } cases[] = {
        // A year written pins it, whatever the date.
        {"2024", {2026, 3, 1, 8, 0, 0}, 2024, false},
        {"2026", {2024, 1, 1, 8, 0, 0}, 2026, false},
        {"1984", {2026, 3, 1, 8, 0, 0}, 1984, false},
        // Empty, absent or invalid follows today's date, as 自动 does.
        {"", {2026, 3, 1, 8, 0, 0}, 2026},
        {"", {2026, 12, 17, 8, 0, 0}, 2026},
        {"abc", {2026, 3, 1, 8, 0, 0}, 2026},
        {"2101", {2026, 3, 1, 8, 0, 0}, 2026},
        {"", {2024, 2, 9, 23, 59, 59}, 2023},
        {"", {2024, 2, 10, 0, 0, 0}, 2024},
        // 自动 moves on at midnight of the lunar new year, not on 1 January.
        {"自动", {2025, 1, 28, 23, 59, 59}, 2024},
        {"自动", {2025, 1, 29, 0, 0, 0}, 2025},
        {"自动", {2026, 1, 1, 0, 0, 0}, 2025},
        {"自动", {2026, 2, 16, 23, 59, 59}, 2025},
        {"自动", {2026, 2, 17, 0, 0, 1}, 2026},
        // A clock outside the lunar table counts with the fixed year rather than a guess.
        {"自动", {1850, 6, 1, 0, 0, 0}, 2024},
        {"自动", {2150, 6, 1, 0, 0, 0}, 2024},
        {"", {2150, 6, 1, 0, 0, 0}, 2024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + gbkToUtf8(formatTimestamp(c.today)));
        EXPECT_EQ(zodiacYearInForce(gbk(c.stored), FixedClock(c.today)), c.year);
        EXPECT_EQ(isAutomaticZodiacYear(gbk(c.stored)), c.automatic);
    }
}

std::vector<std::string> captionsOf(const std::vector<ZodiacYearChoice>& choices)
{
    std::vector<std::string> captions;
    for (const ZodiacYearChoice& choice : choices)
        captions.push_back(gbkToUtf8(choice.caption));
    return captions;
}

TEST(ZodiacYearSetting, DropDownChoices)
{
    const FixedClock december2026({2026, 12, 17, 20, 0, 0});
    const std::vector<ZodiacYearChoice> choices = zodiacYearChoices(december2026);
    const std::vector<std::string> expected = {"自动（按农历新年，今年 2026 马年）", "2020 鼠年", "2021 牛年",
        "2022 虎年", "2023 兔年", "2024 龙年", "2025 蛇年", "2026 马年", "2027 羊年", "2028 猴年",
        "2029 鸡年", "2030 狗年", "2031 猪年", "2032 鼠年", "2033 牛年", "2034 虎年", "2035 兔年",
        "2036 龙年", "2037 蛇年", "2038 马年", "2039 羊年", "2040 猴年"};
    EXPECT_EQ(captionsOf(choices), expected);
    EXPECT_EQ(choices[0].value, "");
    EXPECT_EQ(choices[5].value, "2024");
    EXPECT_EQ(choices[7].value, "2026");
    for (std::size_t i = 0; i < choices.size(); ++i)
        EXPECT_EQ(zodiacYearChoiceIndex(choices, choices[i].value), i) << expected[i];
    // 自动 written out, or a value the program does not take, shows the automatic entry.
    EXPECT_EQ(zodiacYearChoiceIndex(choices, gbk("自动")), 0u);
    EXPECT_EQ(zodiacYearChoiceIndex(choices, "abc"), 0u);
    EXPECT_EQ(zodiacYearChoiceIndex(choices, "1984"), 0u);

    // The automatic entry names the lunar year of the clock's date, which turns at the new year.
    const std::pair<LocalTime, const char*> todays[] = {
        {{2026, 2, 16, 23, 59, 59}, "自动（按农历新年，今年 2025 蛇年）"},
        {{2026, 2, 17, 0, 0, 0}, "自动（按农历新年，今年 2026 马年）"},
        {{2024, 2, 10, 9, 5, 3}, "自动（按农历新年，今年 2024 龙年）"},
    };
    for (const auto& [today, caption] : todays)
        EXPECT_EQ(gbkToUtf8(zodiacYearChoices(FixedClock(today)).front().caption), caption);

    // A year set by hand outside the list keeps an entry of its own, in year order.
    const std::vector<ZodiacYearChoice> early = zodiacYearChoices(december2026, "1984");
    ASSERT_EQ(early.size(), expected.size() + 1);
    EXPECT_EQ(gbkToUtf8(early[1].caption), "1984 鼠年");
    EXPECT_EQ(zodiacYearChoiceIndex(early, "1984"), 1u);
    const std::vector<ZodiacYearChoice> late = zodiacYearChoices(december2026, "2100");
    EXPECT_EQ(gbkToUtf8(late.back().caption), "2100 猴年");
    EXPECT_EQ(late.back().value, "2100");
    EXPECT_EQ(zodiacYearChoices(december2026, "2026").size(), expected.size());
    EXPECT_EQ(zodiacYearChoices(december2026, "2101").size(), expected.size());
    EXPECT_EQ(zodiacYearChoices(december2026, gbk("自动")).size(), expected.size());
}

const char* const NewFile = "[风险参数]\r\n赔率=40\r\n回水=10\r\n[设置参数]\r\n关键字=号.数.码.买.下.压\r\n"
                            "过滤括号内容=真\r\n统计后自动清空单子=真\r\n[用户中心]\r\n结算赔率=40\r\n";

TEST(ZodiacYearSetting, ReadFromTheFileButNeverWrittenOrRepairedAtStart)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    EXPECT_EQ(store.loadSettings().value().zodiacYear, "");
    EXPECT_EQ(readBytes(store.filePath()), gbk(NewFile).bytes());

    const std::pair<const char*, const char*> cases[] = {
        {"2026", "2026"},
        {" 自动 ", "自动"},
        {"abc", ""},
        {"2101", ""},
        {"", ""},
    };
    for (const auto& [stored, value] : cases) {
        SCOPED_TRACE(stored);
        std::string file = NewFile;
        const std::string lastKey = "统计后自动清空单子=真\r\n";
        file.insert(file.find(lastKey) + lastKey.size(), std::string("生肖年份=") + stored + "\r\n");
        const Text content = gbk(file);
        writeBytes(store.filePath(), content);
        const FileStamp before = FileStamp::of(store.filePath());
        EXPECT_EQ(store.loadSettings().value().zodiacYear, gbk(value));
        EXPECT_EQ(store.zodiacYearSetting(), gbk(value));
        EXPECT_EQ(FileStamp::of(store.filePath()), before);
        EXPECT_EQ(readBytes(store.filePath()), content.bytes());
    }
}

TEST(ZodiacYearSetting, SavedWithTheSettingsPage)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    const auto save = [&](std::optional<std::string> zodiacYear) {
        if (zodiacYear)
            EXPECT_TRUE(store.saveSettings(true, true, gbk("号.数.码.买.下.压"), gbk(*zodiacYear)));
        else
            EXPECT_TRUE(store.saveSettings(true, true, gbk("号.数.码.买.下.压")));
    };

    // The automatic choice on a file without the key leaves the file exactly as it was.
    save("");
    save(std::nullopt);
    EXPECT_EQ(readBytes(store.filePath()), gbk(NewFile).bytes());

    save("2026");
    EXPECT_EQ(readBytes(store.filePath()),
        gbk("[风险参数]\r\n赔率=40\r\n回水=10\r\n[设置参数]\r\n关键字=号.数.码.买.下.压\r\n过滤括号内容="
            "真\r\n"
            "统计后自动清空单子=真\r\n生肖年份=2026\r\n[用户中心]\r\n结算赔率=40\r\n")
            .bytes());
    EXPECT_EQ(store.loadSettings().value().zodiacYear, "2026");
    EXPECT_EQ(zodiacYearInForce(store.zodiacYearSetting(), FixedClock()), 2026);

    save("自动");
    EXPECT_EQ(store.zodiacYearSetting(), gbk("自动"));
    EXPECT_EQ(zodiacYearInForce(store.zodiacYearSetting(), FixedClock({2025, 6, 1, 0, 0, 0})), 2025);

    // A page that does not know the key leaves it alone.
    save(std::nullopt);
    EXPECT_EQ(store.zodiacYearSetting(), gbk("自动"));

    // Back to automatic: the key stays, empty, and follows the date; an invalid choice is stored
    // as automatic rather than as written.
    save("2024");
    EXPECT_EQ(zodiacYearInForce(store.zodiacYearSetting(), FixedClock({2026, 12, 17, 0, 0, 0})), 2024);
    save("");
    EXPECT_NE(readBytes(store.filePath()).find(gbk("\r\n生肖年份=\r\n")), std::string::npos);
    EXPECT_EQ(store.zodiacYearSetting(), "");
    EXPECT_EQ(zodiacYearInForce(store.zodiacYearSetting(), FixedClock({2026, 12, 17, 0, 0, 0})), 2026);
    save("2026");
    save("abc");
    EXPECT_EQ(store.zodiacYearSetting(), "");
    EXPECT_EQ(zodiacYearInForce(store.zodiacYearSetting(), FixedClock({2025, 6, 1, 0, 0, 0})), 2025);
}

// A file made today, with no 生肖年份 at all, counts 01 as the sign of today's lunar year; one that
// names 2024 counts as the fixed table always has.
TEST(ZodiacYearSetting, ANewFileFollowsTodayAndAPinnedOneStays)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    const Outcome<SettingsValues> fresh = store.loadSettings();
    ASSERT_TRUE(fresh.reports().empty());
    const FixedClock december2026({2026, 12, 17, 20, 0, 0});
    EXPECT_EQ(zodiacYearInForce(fresh->zodiacYear, december2026), 2026);
    EXPECT_EQ(numbersOfSign(1, zodiacYearInForce(fresh->zodiacYear, december2026)),
        (std::vector<int>{1, 13, 25, 37, 49}));
    EXPECT_EQ(gbkToUtf8(signCaptions(zodiacYearInForce(fresh->zodiacYear, december2026))[0]), "马");

    ASSERT_TRUE(store.saveSettings(true, true, gbk("号.数.码.买.下.压"), gbk("2024")));
    const Outcome<SettingsValues> pinned = store.loadSettings();
    EXPECT_EQ(zodiacYearInForce(pinned->zodiacYear, december2026), FixedZodiacYear);
    EXPECT_EQ(gbkToUtf8(signCaptions(zodiacYearInForce(pinned->zodiacYear, december2026))[0]), "龙");
}

} // namespace
} // namespace lorvane
