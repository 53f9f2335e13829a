// The settings page against a real settings file in a temporary program directory.

#include "window_fixture.h"

#include <QComboBox>
#include <QFile>

namespace lorvane::test {
namespace {

TEST_F(WindowTest, KeywordPreviewFollowsEveryChangeOfTheBox)
{
    start();
    const struct {
        QString typed;
        QString preview;
    } cases[] = {
        {QStringLiteral("号..数"), QStringLiteral("效果：各号、各、各数、")},
        {QString(), QStringLiteral("效果：")},
        {QStringLiteral("块"), QStringLiteral("效果：各块、")},
    };
    for (const auto& c : cases) {
        type(QStringLiteral("D编辑框_关键字"), c.typed);
        EXPECT_EQ(textOf(QStringLiteral("D标签_效果提示")), c.preview);
    }
    // Typing alone stores nothing.
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("关键字")), gbk("号.数.码.买.下.压"));
}

TEST_F(WindowTest, SettingsAreSavedRestoredAndLoadedAgain)
{
    start();
    click(QStringLiteral("D选择框_过滤括号内容"));
    click(QStringLiteral("D选择框_统计后自动清空单子"));
    type(QStringLiteral("D编辑框_关键字"), QStringLiteral("号.块"));
    click(QStringLiteral("D超级按钮_保存设置"));

    const Text section = gbk("设置参数");
    EXPECT_EQ(settingsFile().readSetting(section, gbk("过滤括号内容")), gbk("假"));
    EXPECT_EQ(settingsFile().readSetting(section, gbk("统计后自动清空单子")), gbk("假"));
    EXPECT_EQ(settingsFile().readSetting(section, gbk("关键字")), gbk("号.块"));

    click(QStringLiteral("D超级按钮_恢复默认关键字"));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_关键字")), QStringLiteral("号.数.码.买.下.压"));
    EXPECT_EQ(textOf(QStringLiteral("D标签_效果提示")),
        QStringLiteral("效果：各号、各数、各码、各买、各下、各压、"));
    EXPECT_EQ(settingsFile().readSetting(section, gbk("关键字")), gbk("号.数.码.买.下.压"));

    // An empty box saves the default keywords but stays empty on screen.
    type(QStringLiteral("D编辑框_关键字"), QStringLiteral("买"));
    click(QStringLiteral("D超级按钮_保存设置"));
    EXPECT_EQ(settingsFile().readSetting(section, gbk("关键字")), gbk("买"));
    type(QStringLiteral("D编辑框_关键字"), QString());
    click(QStringLiteral("D超级按钮_保存设置"));
    EXPECT_EQ(settingsFile().readSetting(section, gbk("关键字")), gbk("号.数.码.买.下.压"));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_关键字")), QString());
    EXPECT_TRUE(m_prompter.messages.empty());

    // The next start shows what was saved.
    m_window.reset();
    start();
    EXPECT_FALSE(isOn(QStringLiteral("D选择框_过滤括号内容")));
    EXPECT_FALSE(isOn(QStringLiteral("D选择框_统计后自动清空单子")));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_关键字")), QStringLiteral("号.数.码.买.下.压"));
}

TEST_F(WindowTest, StartUpRepairsAPartialSettingsFile)
{
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const Text content = gbk("[设置参数]\r\n过滤括号内容=假\r\n[风险参数]\r\n赔率=45\r\n");
        file.write(content.data(), static_cast<qint64>(content.size()));
    }
    start();
    EXPECT_FALSE(isOn(QStringLiteral("D选择框_过滤括号内容")));
    EXPECT_TRUE(isOn(QStringLiteral("D选择框_统计后自动清空单子")));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_关键字")), QStringLiteral("号.数.码.买.下.压"));
    EXPECT_EQ(textOf(QStringLiteral("D标签_效果提示")),
        QStringLiteral("效果：各号、各数、各码、各买、各下、各压、"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_赔率")), QStringLiteral("45"));
    EXPECT_EQ(textOf(QStringLiteral("B编辑框_回水")), QStringLiteral("10"));
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_结算赔率")), QStringLiteral("40"));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("统计后自动清空单子")), gbk("真"));
}

// The zodiac year chosen and saved on page 4 moves the sign captions of page 1 and the numbers a
// tally counts; the key is written only by a save.
TEST_F(WindowTest, ZodiacYearChosenSavedAndCounted)
{
    start();
    auto* choice = control<QComboBox>(QStringLiteral("D组合框_生肖年份"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->currentText(), QStringLiteral("默认（2024 龙年）"));
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("龙"));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("生肖年份")), Text());

    choice->setCurrentIndex(choice->findText(QStringLiteral("2026 马年")));
    // Chosen but not saved: nothing moves yet.
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("龙"));
    click(QStringLiteral("D超级按钮_保存设置"));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("生肖年份")), gbk("2026"));
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("马"));
    EXPECT_EQ(textOf(QStringLiteral("肖02")), QStringLiteral("蛇"));
    EXPECT_TRUE(textOf(QStringLiteral("D标签_生肖年份说明")).contains(QStringLiteral("2026 马年")));

    type(QStringLiteral("A编辑框_单子"), QStringLiteral("马各10 金各1"));
    click(QStringLiteral("A超级按钮_统计"));
    for (const char* number : {"01", "25", "37", "49"})
        EXPECT_EQ(textOf(QStringLiteral("HMJE") + QLatin1String(number)), QStringLiteral("10")) << number;
    EXPECT_EQ(textOf(QStringLiteral("HMJE13")), QStringLiteral("11")); // 马 and 金 in 2026
    EXPECT_EQ(textOf(QStringLiteral("HMJE04")), QStringLiteral("1"));
    EXPECT_EQ(textOf(QStringLiteral("HMJE11")), QString());

    // The next start shows the saved choice and the year's captions at once.
    m_window.reset();
    start();
    EXPECT_EQ(control<QComboBox>(QStringLiteral("D组合框_生肖年份"))->currentText(), QStringLiteral("2026 马年"));
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("马"));
}

} // namespace
} // namespace lorvane::test
