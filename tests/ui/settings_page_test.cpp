// The settings page against a real settings file in a temporary program directory.

#include "window_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>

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
        file.write(content.bytes().data(), static_cast<qint64>(content.size()));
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
    // The fixture's clock stands on the lunar new year of 2024.
    EXPECT_EQ(choice->currentText(), QStringLiteral("自动（按农历新年，今年 2024 龙年）"));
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

    type(SlipBox, QStringLiteral("马各10 金各1"));
    click(TallyButton);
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

// A settings file made today counts with today's lunar year: in December 2026 01 is 马, on the
// board and in the tally, and the drop-down says so; choosing 2024 pins the fixed table.
TEST_F(WindowTest, ANewSettingsFileFollowsTodaysLunarYear)
{
    m_clock.time = {2026, 12, 17, 20, 30, 0};
    start();
    auto* choice = control<QComboBox>(QStringLiteral("D组合框_生肖年份"));
    EXPECT_EQ(choice->currentIndex(), 0);
    EXPECT_EQ(choice->currentText(), QStringLiteral("自动（按农历新年，今年 2026 马年）"));
    EXPECT_TRUE(textOf(QStringLiteral("D标签_生肖年份说明"))
                    .contains(QStringLiteral("2026 马年（自动按今天的农历年）")));
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("马"));

    type(SlipBox, QStringLiteral("马各10"));
    click(TallyButton);
    for (const char* number : {"01", "13", "25", "37", "49"})
        EXPECT_EQ(textOf(QStringLiteral("HMJE") + QLatin1String(number)), QStringLiteral("10")) << number;
    EXPECT_EQ(textOf(QStringLiteral("HMJE11")), QString());
    click(QStringLiteral("A超级按钮_全清"));

    choice->setCurrentIndex(choice->findText(QStringLiteral("2024 龙年")));
    click(QStringLiteral("D超级按钮_保存设置"));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("生肖年份")), "2024");
    EXPECT_TRUE(
        textOf(QStringLiteral("D标签_生肖年份说明")).contains(QStringLiteral("2024 龙年（固定年份）")));
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("龙"));
    type(SlipBox, QStringLiteral("马各10"));
    click(TallyButton);
    for (const char* number : {"11", "23", "35", "47"})
        EXPECT_EQ(textOf(QStringLiteral("HMJE") + QLatin1String(number)), QStringLiteral("10")) << number;
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QString());

    // Back to automatic: the key is emptied, and today's year is in force again.
    choice->setCurrentIndex(0);
    click(QStringLiteral("D超级按钮_保存设置"));
    EXPECT_EQ(settingsFile().readSetting(gbk("设置参数"), gbk("生肖年份")), Text());
    EXPECT_EQ(textOf(QStringLiteral("肖01")), QStringLiteral("马"));
}

// The caption of the automatic entry is today's: shown again after the lunar new year, it names
// the new year, and a choice not yet saved stays chosen.
TEST_F(WindowTest, AutomaticCaptionFollowsTheClockWhenThePageIsShownAgain)
{
    m_clock.time = {2026, 2, 16, 23, 0, 0};
    start();
    auto* choice = control<QComboBox>(QStringLiteral("D组合框_生肖年份"));
    showPageOf(choice);
    EXPECT_EQ(choice->itemText(0), QStringLiteral("自动（按农历新年，今年 2025 蛇年）"));
    choice->setCurrentIndex(choice->findText(QStringLiteral("2030 狗年")));

    showPageOf(control<QWidget>(SlipBox));
    m_clock.time = {2026, 2, 17, 0, 0, 5};
    showPageOf(choice);
    EXPECT_EQ(choice->itemText(0), QStringLiteral("自动（按农历新年，今年 2026 马年）"));
    EXPECT_EQ(choice->currentText(), QStringLiteral("2030 狗年"));
    EXPECT_TRUE(textOf(QStringLiteral("D标签_生肖年份说明")).contains(QStringLiteral("2026 马年")));
}

QStringList listedWords(QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Taught words are written at once, count at once on page 1, and come back at the next start.
TEST_F(WindowTest, TaughtWordsAreAddedCountedAndForgotten)
{
    start();
    auto* list = control<QListWidget>(QStringLiteral("D列表框_类别词"));
    auto* poultry = control<QPushButton>(QStringLiteral("D超级按钮_类别词_家禽"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(poultry, nullptr);
    EXPECT_EQ(list->count(), 0);

    // Not taught: the tally doubts the word, and counted as read it counts nothing, which it says.
    const QString totalBefore = textOf(QStringLiteral("A标签_总金额"));
    type(SlipBox, QStringLiteral("家禽各20"));
    m_prompter.chosen = {0};
    click(TallyButton);
    EXPECT_TRUE(m_prompter.chosen.empty());
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), totalBefore);
    ASSERT_FALSE(m_prompter.messages.empty());
    EXPECT_EQ(m_prompter.messages.back().text, gbk("这张单子没有读到任何下注，没有统计。"));

    click(QStringLiteral("D超级按钮_类别词_家禽"));
    EXPECT_EQ(settingsFile().readSetting(gbk("类别词"), gbk("家禽")), gbk("牛.马.羊.鸡.狗.猪"));
    EXPECT_EQ(listedWords(list), QStringList{QStringLiteral("家禽=牛.马.羊.鸡.狗.猪")});
    EXPECT_FALSE(poultry->isEnabled());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("D超级按钮_类别词_野兽"))->isEnabled());
    // The numbers of the year in force stand in the tip.
    EXPECT_EQ(list->item(0)->toolTip(),
        QStringLiteral("2024 龙年：04 06 07 08 10 11 16 18 19 20 22 23 28 30 31 32 34 35 40 42 43 44 46 47"));

    type(SlipBox, QStringLiteral("家禽各20"));
    click(TallyButton);
    for (int n : {4, 16, 28, 40, 11, 23, 35, 47, 10, 22, 34, 46, 8, 20, 32, 44, 7, 19, 31, 43, 6, 18, 30, 42})
        EXPECT_EQ(textOf(QStringLiteral("HMJE%1").arg(n, 2, 10, QLatin1Char('0'))), QStringLiteral("20"))
            << n;
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("480"));
    click(QStringLiteral("A超级按钮_全清"));

    // Typed with the "=" of a Chinese input method; the box empties once the word is in.
    type(QStringLiteral("D编辑框_类别词"), QStringLiteral(" 前三 ＝ 01.02.3 "));
    click(QStringLiteral("D超级按钮_添加类别词"));
    EXPECT_EQ(listedWords(list),
        (QStringList{QStringLiteral("家禽=牛.马.羊.鸡.狗.猪"), QStringLiteral("前三=01.02.3")}));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_类别词")), QString());
    m_prompter.messages.clear();

    // A table word keeps its meaning: refused, said why, and the line stays to be mended.
    type(QStringLiteral("D编辑框_类别词"), QStringLiteral("红=01.02"));
    click(QStringLiteral("D超级按钮_添加类别词"));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("类别词"));
    EXPECT_EQ(m_prompter.messages[0].text,
        gbk("“红=01.02”没有加入类别词：这是统计自带的类别词，它的号码不能改。\r\n设置文件没有改动。"));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_类别词")), QStringLiteral("红=01.02"));
    EXPECT_EQ(list->count(), 2);
    m_prompter.messages.clear();

    type(SlipBox, QStringLiteral("前三各5 家禽各1"));
    click(TallyButton);
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("39"));
    click(QStringLiteral("A超级按钮_全清"));

    // The next start shows the list from the file.
    m_window.reset();
    start();
    list = control<QListWidget>(QStringLiteral("D列表框_类别词"));
    EXPECT_EQ(listedWords(list),
        (QStringList{QStringLiteral("家禽=牛.马.羊.鸡.狗.猪"), QStringLiteral("前三=01.02.3")}));
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("D超级按钮_类别词_家禽"))->isEnabled());

    list->setCurrentRow(0);
    click(QStringLiteral("D超级按钮_删除类别词"));
    EXPECT_EQ(listedWords(list), QStringList{QStringLiteral("前三=01.02.3")});
    EXPECT_EQ(settingsFile().readSetting(gbk("类别词"), gbk("家禽")), Text());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("D超级按钮_类别词_家禽"))->isEnabled());
    const QString forgottenBefore = textOf(QStringLiteral("A标签_总金额"));
    type(SlipBox, QStringLiteral("家禽各20"));
    m_prompter.chosen = {0};
    click(TallyButton);
    EXPECT_TRUE(m_prompter.chosen.empty());
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), forgottenBefore);
    EXPECT_EQ(m_prompter.messages.back().text, gbk("这张单子没有读到任何下注，没有统计。"));
}

// A line written by hand that the tally cannot count is listed, greyed, with the reason, and counts
// nothing; the words that check still count.
TEST_F(WindowTest, TaughtWordsTheTallyCannotCountAreShownWithTheReason)
{
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const Text content = gbk("[类别词]\r\n家禽=牛.马.羊.鸡.狗.猪\r\n单=01\r\n野兽=鼠.虎.兔.龙.蛇.猫\r\n");
        file.write(content.bytes().data(), static_cast<qint64>(content.size()));
    }
    start();
    EXPECT_EQ(listedWords(control<QListWidget>(QStringLiteral("D列表框_类别词"))),
        (QStringList{QStringLiteral("家禽=牛.马.羊.鸡.狗.猪"),
            QStringLiteral("单=01　（不计入：这是统计自带的类别词，它的号码不能改）"),
            QStringLiteral(
                "野兽=鼠.虎.兔.龙.蛇.猫　（不计入：“猫”不是生肖、类别词，也不是 01～49 的号码）")}));
    type(SlipBox, QStringLiteral("家禽各1 野兽各100"));
    m_prompter.chosen = {0};
    click(TallyButton);
    EXPECT_TRUE(m_prompter.chosen.empty());
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("24"));
    click(QStringLiteral("A超级按钮_全清"));

    // The word of the trade whose line cannot count is offered, and one click mends the line.
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("D超级按钮_类别词_家禽"))->isEnabled());
    ASSERT_TRUE(control<QPushButton>(QStringLiteral("D超级按钮_类别词_野兽"))->isEnabled());
    click(QStringLiteral("D超级按钮_类别词_野兽"));
    EXPECT_EQ(listedWords(control<QListWidget>(QStringLiteral("D列表框_类别词")))[2],
        QStringLiteral("野兽=鼠.虎.兔.龙.蛇.猴"));
    type(SlipBox, QStringLiteral("家禽各1 野兽各100"));
    click(TallyButton);
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("2524"));
}

} // namespace
} // namespace lorvane::test
