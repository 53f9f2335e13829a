// The window as designed: every control by name, kind, caption and place, and the state it
// starts in when the program directory holds no settings file yet.

#include "window_fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

namespace lorvane::test {
namespace {

// Holds the main window to a fixed design table and to the state it has after a start with no
// settings file. One function builds the table of expected controls, partly by formula and partly
// by hand, and a helper reads whatever counts as the caption of a given widget class. The first
// test walks the tabs and compares each table entry while the page holding that control is in
// front, since visibility can only be judged there. The second test starts from an empty directory
// and checks that the settings written to disk, the values on screen, the lists, the grids and the
// idle update page agree with the defaults. Both rely on the fixture's start() to create the
// window before any control is looked up.
struct Designed {
    QString name;
    // Passed to QObject::inherits(), so it must be the exact Qt class name; a subclass of that
    // class passes as well.
    const char* kind; // class the control must be
    QString caption; // text, title or initial text
    // Position and size in pixels, with the origin at the frame's top left corner. For a control
    // inside a group box this is not its position on the page.
    QRect place; // relative to `frame`
    // The tab widget itself, not one of its pages, so the height of the tab bar is part of y.
    // Entries inside a group box name that box instead. Being a default, it lets most entries stop
    // after four values.
    QString frame = QStringLiteral("高级选择夹1");
    // Comes after `frame` in the positional initializers, so an entry that sets it to false has to
    // spell out the frame too, even when it is the default one.
    bool shownAtStart = true; // the download's progress shows only while a download runs
};

// Picks the getter by class because Qt has no common caption: a group box has a title, the two
// multi-line editors have plain text, and buttons, labels, check boxes and line edits share the
// "text" property. The special classes are tried first and the property is the fallback.
QString captionOf(QObject* control)
{
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    // QPlainTextEdit and QTextBrowser need separate casts: the browser derives from QTextEdit,
    // which is not related to QPlainTextEdit by inheritance.
    if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        return box->toPlainText();
    if (auto* browser = qobject_cast<QTextBrowser*>(control))
        return browser->toPlainText();
    // A progress bar's "text" is its percentage, not a caption.
    if (qobject_cast<QProgressBar*>(control) != nullptr)
        return {};
    const QVariant text = control->property("text");
    // Lists and tables have no "text" property, so the variant is invalid and the caption counts
    // as empty, which is what their table entries expect.
    return text.isValid() ? text.toString() : QString();
}

// Builds the whole table anew on each call, for all pages together. Order carries no meaning,
// because the test looks controls up by name and sorts out the page itself. A control added to,
// moved in or renamed in the window needs its entry changed here.
std::vector<Designed> designedControls()
{
    std::vector<Designed> all;
    // One character per button, in top to bottom order: k = 1 takes 龙 for 肖01 at y = 65, and k =
    // 12 takes 蛇 for 肖12 at y = 65 + 44 * 11 = 549. Reordering the string changes which caption
    // each button must have.
    const QString signs = QStringLiteral("龙兔虎牛鼠猪狗鸡猴羊马蛇");
    for (int k = 1; k <= 12; ++k)
        all.push_back({QStringLiteral("肖%1").arg(k, 2, 10, QLatin1Char('0')), "QPushButton",
            signs.mid(k - 1, 1), QRect(16, 65 + 44 * (k - 1), 36, 36)});
    // Numbers run down four columns of twelve, 108 pixels apart. For example 13 gives (13 - 1) /
    // 12 = 1 and (13 - 1) % 12 = 0, so x = 168 and y = 65; 48 ends the fourth column at x = 384, y
    // = 549.
    for (int n = 1; n <= 49; ++n) {
        // 49 does not fit the twelve-row pattern: the formula would open a fifth column at x =
        // 492, running into the customer list that starts at 500. It goes below 48 instead, one
        // row step further down, at 549 + 44 = 593.
        const int x = n == 49 ? 384 : 60 + 108 * ((n - 1) / 12);
        const int y = n == 49 ? 593 : 65 + 44 * ((n - 1) % 12);
        // Control names carry two digits, so 7 becomes "07"; an unpadded number would find no
        // control.
        const QString two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        // The caption is expected to be empty: the number of such a button appears in its name,
        // not in its text.
        all.push_back({QStringLiteral("H") + two, "QPushButton", QString(), QRect(x, y, 36, 36)});
        // The amount field touches its button's right edge. Button and field take 36 + 64 = 100
        // pixels, which leaves a gap of 8 before the next column.
        all.push_back({QStringLiteral("HMJE") + two, "QLineEdit", QString(), QRect(x + 36, y, 64, 36)});
    }
    // Controls without a regular pattern, grouped by tab. Captions are compared character by
    // character, so full-width spaces, line breaks and punctuation in the long texts count.
    const std::vector<Designed> named{
        {QStringLiteral("A选择框_全选"), "QCheckBox", QStringLiteral("全选"), {16, 593, 80, 36}},
        {QStringLiteral("A标签_合计"), "QLabel", QStringLiteral("合计："), {96, 593, 64, 36}},
        {QStringLiteral("A标签_总金额"), "QLabel", QString(), {160, 593, 216, 36}},
        {TallyList, "QListWidget", QString(), {500, 65, 108, 448}},
        {SlipBox, "QPlainTextEdit",
            QStringLiteral("　　两种格式具体说明：\n"
                           "\n"
                           "　　格式一：“各**”。\n"
                           "\n"
                           "　　支持自定义为：各80、各号100、各数150……。\n"
                           "　　注意：\n"
                           "　　1.下注金额前面必须含有“各”或“各号、各数”等关键字；\n"
                           "　　2.金额必须为半角数字（如“各80”，不支持“各十五块”）；如果金额是负数（如：各-"
                           "90），则表示各减90。。\n"
                           "\n"
                           "\n"
                           "　　格式二：“号码=金额”。\n"
                           "\n"
                           "　　如“01=58 02=68发03=88财”。\n"
                           "　　注意：\n"
                           "　　1.“=”左右两边不能含有其它字符（如“01 = 50”将不能识别）；\n"
                           "　　2.金额后面必须有其它字符隔开，如“01=58/02=68#”。\n"
                           "\n"
                           "　　支持两种格式混合统计。如“龙马各88，18=99发财”。\n"),
            {616, 65, 296, 448}},
        {QStringLiteral("A超级按钮_全清"), "QPushButton", QStringLiteral("全清"), {500, 533, 72, 40}},
        {QStringLiteral("A超级按钮_清单"), "QPushButton", QStringLiteral("清单"), {585, 533, 72, 40}},
        {QStringLiteral("A超级按钮_减少"), "QPushButton", QStringLiteral("-减少"), {670, 533, 72, 40}},
        {QStringLiteral("A编辑框_增加减少金额"), "QLineEdit", QString(), {755, 533, 72, 40}},
        {QStringLiteral("A超级按钮_增加"), "QPushButton", QStringLiteral("+增加"), {840, 533, 72, 40}},
        {QStringLiteral("A超级按钮_复制"), "QPushButton", QStringLiteral("复制"), {500, 589, 96, 40}},
        {QStringLiteral("A超级按钮_显示总单"), "QPushButton", QStringLiteral("显示总单"), {605, 589, 96, 40}},
        {QStringLiteral("A超级按钮_粘贴单子"), "QPushButton", QStringLiteral("粘贴单子"), {710, 589, 96, 40}},
        {TallyButton, "QPushButton", QStringLiteral("统计"), {816, 589, 96, 40}},

        {QStringLiteral("B高级表格"), "QTableWidget", QString(), {16, 48, 720, 600}},
        {QStringLiteral("B标签1"), "QLabel", QStringLiteral("合计："), {752, 48, 48, 32}},
        {QStringLiteral("B标签_合计"), "QLabel", QString(), {800, 48, 112, 32}},
        {QStringLiteral("B标签2"), "QLabel", QStringLiteral("个数："), {752, 79, 48, 32}},
        {QStringLiteral("B标签_个数"), "QLabel", QString(), {800, 79, 112, 32}},
        {QStringLiteral("B标签3"), "QLabel", QStringLiteral("盈利："), {752, 111, 48, 32}},
        {QStringLiteral("B标签_盈利"), "QLabel", QString(), {800, 111, 112, 32}},
        {QStringLiteral("B标签4"), "QLabel", QStringLiteral("亏损："), {752, 143, 48, 32}},
        {QStringLiteral("B标签_亏损"), "QLabel", QString(), {800, 143, 112, 32}},
        {QStringLiteral("B标签5"), "QLabel", QStringLiteral("风险："), {752, 175, 48, 32}},
        {QStringLiteral("B标签_总风险"), "QLabel", QString(), {800, 175, 112, 32}},
        {QStringLiteral("B标签6"), "QLabel", QStringLiteral("平均："), {752, 207, 48, 32}},
        {QStringLiteral("B标签_平均"), "QLabel", QString(), {800, 207, 112, 32}},
        {QStringLiteral("B超级按钮_风险评估"), "QPushButton", QStringLiteral("风险评估"),
            {752, 247, 160, 40}},
        {QStringLiteral("B超级按钮_复制上报数据"), "QPushButton", QStringLiteral("复制上报数据"),
            {752, 295, 160, 40}},
        {QStringLiteral("B标签_评估赔率"), "QLabel", QStringLiteral("评估赔率："), {752, 351, 88, 40}},
        {QStringLiteral("B编辑框_赔率"), "QLineEdit", QStringLiteral("40"), {840, 351, 72, 40}},
        {QStringLiteral("B标签_评估回水"), "QLabel", QStringLiteral("评估回水(%)："), {752, 399, 88, 40}},
        {QStringLiteral("B编辑框_回水"), "QLineEdit", QStringLiteral("10"), {840, 399, 72, 40}},
        {QStringLiteral("B超级按钮_保存赔率回水"), "QPushButton", QStringLiteral("保存赔率回水"),
            {752, 448, 160, 40}},
        {QStringLiteral("B标签_自定义吃码"), "QLabel", QStringLiteral("自定义吃码："), {752, 504, 88, 40}},
        {QStringLiteral("B编辑框_自定义吃码"), "QLineEdit", QStringLiteral("100"), {840, 504, 72, 40}},
        {QStringLiteral("B超级按钮_自定义吃码"), "QPushButton", QStringLiteral("自定义吃码"),
            {752, 552, 160, 40}},

        {CustomerList, "QListWidget", QString(), {16, 48, 160, 544}},
        {QStringLiteral("C高级表格"), "QTableWidget", QString(), {192, 48, 352, 544}},
        {QStringLiteral("C编辑框_单子内容"), "QPlainTextEdit", QString(), {560, 48, 352, 544}},
        {QStringLiteral("C超级按钮_添加用户"), "QPushButton", QStringLiteral("添加用户"), {16, 608, 112, 40}},
        {QStringLiteral("C超级按钮_删除用户"), "QPushButton", QStringLiteral("删除用户"),
            {144, 608, 112, 40}},
        {QStringLiteral("C超级按钮_修改名称"), "QPushButton", QStringLiteral("修改名称"),
            {272, 608, 112, 40}},
        {QStringLiteral("C超级按钮_清除数据"), "QPushButton", QStringLiteral("清除数据"),
            {400, 608, 112, 40}},
        {QStringLiteral("C标签1"), "QLabel", QStringLiteral("赔率："), {528, 608, 56, 40}},
        {QStringLiteral("C编辑框_结算赔率"), "QLineEdit", QStringLiteral("40"), {584, 608, 56, 40}},
        {QStringLiteral("C标签2"), "QLabel", QStringLiteral("开奖号码："), {656, 608, 72, 40}},
        {QStringLiteral("C编辑框_开奖号码"), "QLineEdit", QStringLiteral("18"), {728, 608, 56, 40}},
        {QStringLiteral("C超级按钮_结算"), "QPushButton", QStringLiteral("结算"), {800, 608, 112, 40}},

        {QStringLiteral("D分组框1"), "QGroupBox", QStringLiteral("设置"), {16, 48, 440, 600}},
        {QStringLiteral("D选择框_过滤括号内容"), "QCheckBox", QStringLiteral("过滤括号内容"),
            {32, 32, 376, 40}, QStringLiteral("D分组框1")},
        {QStringLiteral("D选择框_统计后自动清空单子"), "QCheckBox", QStringLiteral("统计后自动清空单子"),
            {32, 192, 376, 40}, QStringLiteral("D分组框1")},
        {QStringLiteral("D标签1"), "QLabel", QStringLiteral("自定义格式一："), {32, 304, 376, 40},
            QStringLiteral("D分组框1")},
        {QStringLiteral("D标签_主关键字"), "QLabel", QStringLiteral("各"), {31, 344, 40, 40},
            QStringLiteral("D分组框1")},
        {QStringLiteral("D编辑框_关键字"), "QLineEdit", QStringLiteral("号.数.码.买.下.压"),
            {70, 344, 339, 40}, QStringLiteral("D分组框1")},
        {QStringLiteral("D标签_效果提示"), "QLabel",
            QStringLiteral("效果：各号、各数、各码、各买、各下、各压、"), {32, 384, 376, 32},
            QStringLiteral("D分组框1")},
        {QStringLiteral("D超级按钮_恢复默认关键字"), "QPushButton", QStringLiteral("恢复默认关键字"),
            {32, 472, 376, 40}, QStringLiteral("D分组框1")},
        {QStringLiteral("D超级按钮_保存设置"), "QPushButton", QStringLiteral("保存设置"), {32, 552, 376, 40},
            QStringLiteral("D分组框1")},
        // Taller than designed (96): the note needs six lines and the gap below holds them.
        {QStringLiteral("D标签5"), "QLabel",
            QStringLiteral(
                "　　支持过滤14种括号类型：【】（）〔〕()[]{}<>《》〖〗〈〉［］｛｝「」『』\n"
                "　　说明：支持过滤括号内所包含的统计项目，如：【龙王】、（金爷），将把其中的“龙”、“金”进行过"
                "滤，"
                "不参与统计。\n"
                "　　注意：像“01.02（各80块）”这样的，也会把括号里的内容进行过滤，导致无法正常统计。"),
            {32, 72, 376, 120}, QStringLiteral("D分组框1")},
        {QStringLiteral("D标签8"), "QLabel",
            QStringLiteral("　　勾选表示每次统计后会自动清空单子；未选表示每次统计后不会自动清空单子，"
                           "但再次统计时，会重复统计。"),
            {32, 232, 376, 48}, QStringLiteral("D分组框1")},
        {QStringLiteral("D标签6"), "QLabel",
            QStringLiteral("　　支持自定义为：各80、各号100、各数150……。关键字之间使用小数点“.”隔开，"
                           "如“号.数.码.买.下.压”，默认支持这些关键字。"),
            {32, 416, 376, 48}, QStringLiteral("D分组框1")},

        {QStringLiteral("F分组框1"), "QGroupBox", QStringLiteral("软件信息"), {164, 48, 600, 160}},
        {QStringLiteral("A标签19"), "QLabel", QStringLiteral("软件版本："), {20, 25, 96, 24},
            QStringLiteral("F分组框1")},
        {QStringLiteral("A标签18"), "QLabel", QStringLiteral("2024 build 20240210"), {117, 25, 320, 24},
            QStringLiteral("F分组框1")},
        {QStringLiteral("Z标签1"), "QLabel", QStringLiteral("最新版本："), {164, 248, 100, 24}},
        {QStringLiteral("Z标签_最新版本"), "QLabel", QString(), {264, 248, 200, 24}},
        {QStringLiteral("Z标签2"), "QLabel", QStringLiteral("当前版本："), {164, 280, 100, 24}},
        {QStringLiteral("Z标签_当前版本"), "QLabel", QString(), {264, 280, 200, 24}},
        {QStringLiteral("Z标签3"), "QLabel", QStringLiteral("更新内容："), {164, 312, 100, 24}},
        {QStringLiteral("Z编辑框_更新内容"), "QPlainTextEdit", QString(), {164, 336, 600, 200}},
        {QStringLiteral("Z按钮_检测更新"), "QPushButton", QStringLiteral("检测更新"), {214, 549, 200, 48}},
        {QStringLiteral("Z按钮_下载更新"), "QPushButton", QStringLiteral("下载更新"), {513, 549, 200, 48}},
        {QStringLiteral("Z进度条"), "QProgressBar", QString(), {214, 613, 500, 32},
            QStringLiteral("高级选择夹1"), false},
        {QStringLiteral("Z标签_进度"), "QLabel", QString(), {440, 617, 48, 24}, QStringLiteral("高级选择夹1"),
            false},

        {QStringLiteral("E超文本浏览框"), "QTextBrowser", QString(), {16, 48, 896, 600}},
    };
    all.insert(all.end(), named.begin(), named.end());
    return all;
}

// Goes page by page and, within each page, through the full table, skipping entries that belong to
// another page. Position, class, caption and visibility are soft checks, so one run reports all
// the differences it can; only a missing control ends the test.
TEST_F(WindowTest, EveryControlHasItsDesignedKindCaptionAndPlace)
{
    start();
    auto* tabs = control<QTabWidget>(QStringLiteral("高级选择夹1"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Lorvane build 20240210"));
    EXPECT_EQ(tabs->size(), QSize(928, 664));
    EXPECT_EQ(tabs->mapTo(m_window.get(), QPoint(0, 0)), QPoint(24, 24));

    // The padding is part of the caption: some of these use ordinary spaces and others full-width
    // ones, and the comparison tells them apart.
    const QStringList captions{QStringLiteral(" 报单统计 "), QStringLiteral(" 风险评估 "),
        QStringLiteral(" 用户中心 "), QStringLiteral(" 设    置 "), QStringLiteral(" 升　　级 "),
        QStringLiteral(" 帮　　助 ")};
    // Fatal on a mismatch, because the loop below indexes `captions` by the tab count and would
    // run past its end if there were more tabs.
    ASSERT_EQ(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);

    // Every page is brought to the front in turn, as a user would look at it.
    for (int page = 0; page < tabs->count(); ++page) {
        // Widgets on a page that is not current report isVisible() as false, so without this
        // switch the visibility check would fail for every page but the first.
        tabs->setCurrentIndex(page);
        for (const Designed& d : designedControls()) {
            QWidget* widget = m_window->findChild<QWidget*>(d.name);
            // Stops the test here, since the lines below dereference the widget.
            ASSERT_NE(widget, nullptr) << d.name.toStdString();
            if (!tabs->widget(page)->isAncestorOf(widget))
                continue;
            // Adds the control's name to each failure reported in the rest of this round; the
            // checks themselves print only the values.
            SCOPED_TRACE(d.name.toStdString());
            EXPECT_TRUE(widget->inherits(d.kind)) << widget->metaObject()->className();
            EXPECT_EQ(captionOf(widget), d.caption);
            auto* frame = m_window->findChild<QWidget*>(d.frame);
            // mapTo() needs the frame to be an ancestor of the widget. The check box at (32, 32)
            // in D分组框1, which itself sits at (16, 48), is thus compared as (32, 32) and not as
            // (48, 80).
            EXPECT_EQ(QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size()), d.place);
            EXPECT_EQ(widget->isVisible(), d.shownAtStart);
        }
    }
}

// Checks the defaults twice, once as stored in the file and once as shown by the controls, so that
// a default changed on one side alone is noticed.
TEST_F(WindowTest, FirstStartCreatesTheSettingsFileAndShowsDefaults)
{
    // The precondition of the whole test: with a file already present, the values below would say
    // nothing about defaults.
    ASSERT_FALSE(QFileInfo::exists(settingsPath()));
    start();

    ASSERT_TRUE(QFileInfo::exists(settingsPath()));
    const SettingsStore file = settingsFile();
    // Section, key and non-ASCII values are compared in GBK, the encoding the store is addressed
    // in here; "40" and "10" are plain ASCII and read the same either way.
    EXPECT_EQ(file.readSetting(gbk("风险参数"), gbk("赔率")), "40");
    EXPECT_EQ(file.readSetting(gbk("风险参数"), gbk("回水")), "10");
    EXPECT_EQ(file.readSetting(gbk("设置参数"), gbk("关键字")), gbk("号.数.码.买.下.压"));
    // Switches are stored as a word, not as 0 or 1; 真 here corresponds to the ticked boxes checked
    // further down.
    EXPECT_EQ(file.readSetting(gbk("设置参数"), gbk("过滤括号内容")), gbk("真"));
    EXPECT_EQ(file.readSetting(gbk("设置参数"), gbk("统计后自动清空单子")), gbk("真"));
    EXPECT_EQ(file.readSetting(gbk("用户中心"), gbk("结算赔率")), "40");

    EXPECT_TRUE(isOn(QStringLiteral("D选择框_过滤括号内容")));
    EXPECT_TRUE(isOn(QStringLiteral("D选择框_统计后自动清空单子")));
    EXPECT_EQ(textOf(QStringLiteral("D编辑框_关键字")), QStringLiteral("号.数.码.买.下.压"));
    // Each of the six keywords appears with 各 in front and 、 behind, the last one included, so the
    // trailing mark is expected.
    EXPECT_EQ(textOf(QStringLiteral("D标签_效果提示")),
        QStringLiteral("效果：各号、各数、各码、各买、各下、各压、"));

    EXPECT_EQ(control<QTabWidget>(QStringLiteral("高级选择夹1"))->currentIndex(), 0);
    // The new customer book holds its default customer after the total entry.
    for (const QString& name : {TallyList, CustomerList}) {
        auto* list = control<QListWidget>(name);
        // Fatal because item(1) is null in a shorter list and is dereferenced below. The total
        // entry takes row 0, which puts the first customer in row 1.
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("★总单★"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("张三"));
        EXPECT_TRUE(list->item(0)->isSelected());
    }
    // Until the first recomputation the total label stays empty.
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QString());
    // A first start must go through without showing a message, although it has just created the
    // settings file.
    EXPECT_TRUE(m_prompter.messages.empty());

    // The grids show their designed rows under a header row, empty.
    auto* risk = control<QTableWidget>(QStringLiteral("B高级表格"));
    // rowCount() leaves out the header, so the 1 adds it back: 25 data rows make 26 designed rows.
    EXPECT_EQ(risk->rowCount() + 1, 26);
    EXPECT_EQ(risk->columnCount(), 10);
    EXPECT_EQ(risk->horizontalHeaderItem(7)->text(), QStringLiteral("风险"));
    auto* settlement = control<QTableWidget>(QStringLiteral("C高级表格"));
    // 50 data rows plus the header: row 0, which takes the settlement result, and one row for each
    // number from 1 to 49, so that a number is also its row index.
    EXPECT_EQ(settlement->rowCount() + 1, 51);
    EXPECT_EQ(settlement->columnCount(), 3);
    EXPECT_EQ(settlement->horizontalHeaderItem(2)->text(), QStringLiteral("结算"));

    auto* timer = m_window->findChild<QTimer*>(QStringLiteral("Z时钟1"));
    ASSERT_NE(timer, nullptr);
    // The timer exists from the start but must not tick while no update work is under way.
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(control<QProgressBar>(QStringLiteral("Z进度条"))->value(), 0);
    // Page 5 idle: only the check can be pressed.
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("Z按钮_检测更新"))->isEnabled());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("Z按钮_下载更新"))->isEnabled());
    // isHidden() rather than isVisible(): the first tab is in front, so everything on this page is
    // invisible anyway, and only isHidden() shows that the bar itself was hidden.
    EXPECT_TRUE(control<QProgressBar>(QStringLiteral("Z进度条"))->isHidden());
    EXPECT_TRUE(control<QLabel>(QStringLiteral("Z标签_进度"))->isHidden());
}

} // namespace
} // namespace lorvane::test
