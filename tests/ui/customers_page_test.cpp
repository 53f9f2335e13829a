// The customer book through the window: the lists, the four customer commands, a tally stored for
// the selected customer and loaded back, the total slip and the settlement grid, against a real
// book file in the temporary program directory.

#include "window_fixture.h"

#include "customers/foreign_client.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "ui/tally_page.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <map>

namespace lorvane::test {
namespace {

const QString Total = QStringLiteral("★总单★");

Text gbkOf(const QString& text)
{
    return gbk(text.toStdString());
}

QString entryName(int number)
{
    return QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0'));
}

// One stored row as another program reads it: name, H01 ... H49, heji, danzineirong.
struct StoredRow {
    Text name;
    std::map<int, Text> amounts; // the non-empty ones
    Text total;
    Text slip;

    bool operator==(const StoredRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StoredRow& row)
{
    out << "{" << row.name << ":";
    for (const auto& [number, amount] : row.amounts)
        out << " " << number << "=" << amount;
    return out << " heji=" << row.total << " slip=" << row.slip << "}";
}

class CustomersPageTest : public WindowTest {
protected:
    // Writes a book before the window starts, as an earlier version of the program left it.
    void writeBook(const std::vector<StoredRow>& rows)
    {
        ForeignClient book(bookPath());
        book.createBook();
        for (const StoredRow& row : rows) {
            book.insertCustomer(row.name, row.amounts, row.total, row.slip);
        }
    }

    std::vector<StoredRow> storedRows() const
    {
        ForeignClient book(bookPath());
        std::vector<StoredRow> result;
        for (const std::vector<std::string>& columns : book.rows("SELECT * FROM Vokuser ORDER BY rowid")) {
            StoredRow& row = result.emplace_back();
            // The book's columns hold GBK texts.
            row.name = Text(columns[0]);
            for (int n = 1; n <= 49; ++n) {
                if (!columns[static_cast<std::size_t>(n)].empty())
                    row.amounts[n] = Text(columns[static_cast<std::size_t>(n)]);
            }
            row.total = Text(columns[50]);
            row.slip = Text(columns[51]);
        }
        return result;
    }

    QStringList entriesOf(const QString& listName) const
    {
        QStringList entries;
        auto* list = control<QListWidget>(listName);
        for (int row = 0; row < list->count(); ++row)
            entries.push_back(list->item(row)->text());
        return entries;
    }

    int selectedRowOf(const QString& listName) const
    {
        const QList<QListWidgetItem*> selected = control<QListWidget>(listName)->selectedItems();
        return selected.size() == 1 ? control<QListWidget>(listName)->row(selected.first()) : -1;
    }

    // Both lists hold the total entry and these names; a refill leaves page 1 on the total entry.
    void expectLists(const QStringList& names, int selectedOnCustomerPage, int selectedOnTallyPage = 0)
    {
        const QStringList entries = QStringList{Total} + names;
        EXPECT_EQ(entriesOf(TallyList), entries);
        EXPECT_EQ(entriesOf(CustomerList), entries);
        EXPECT_EQ(selectedRowOf(TallyList), selectedOnTallyPage);
        EXPECT_EQ(selectedRowOf(CustomerList), selectedOnCustomerPage);
    }

    // Clicks an entry of a list as the user does, and it is selected.
    void choose(const QString& listName, int row)
    {
        WindowTest::choose(listName, row);
        ASSERT_EQ(selectedRowOf(listName), row);
    }

    bool enabled(const QString& name) const { return control<QPushButton>(name)->isEnabled(); }

    void expectCustomerButtons(bool usable)
    {
        EXPECT_EQ(enabled(QStringLiteral("C超级按钮_删除用户")), usable);
        EXPECT_EQ(enabled(QStringLiteral("C超级按钮_修改名称")), usable);
        EXPECT_TRUE(enabled(QStringLiteral("C超级按钮_添加用户")));
        EXPECT_TRUE(enabled(QStringLiteral("C超级按钮_清除数据")));
    }

    // A cell of the settlement grid by its designed row (row 0 is the header).
    // Looked at as the user does: with page 3 in front.
    QTableWidgetItem* cell(int designedRow, int column)
    {
        auto* grid = control<QTableWidget>(QStringLiteral("C高级表格"));
        showPageOf(grid);
        return grid->item(designedRow - 1, column);
    }
    QString cellText(int designedRow, int column)
    {
        const QTableWidgetItem* item = cell(designedRow, column);
        return item != nullptr ? item->text() : QString();
    }

    // Amount column by number, others empty; the total row's amount.
    void expectGridAmounts(
        const std::map<int, QString>& amounts, const QString& total, const QString& others = {})
    {
        EXPECT_EQ(cellText(1, 1), total);
        for (int n = 1; n <= 49; ++n) {
            const auto it = amounts.find(n);
            EXPECT_EQ(cellText(n + 1, 1), it == amounts.end() ? others : it->second) << "number " << n;
        }
    }

    // Settlement column: only these rows hold a text.
    void expectSettlement(const std::map<int, QString>& byDesignedRow)
    {
        for (int row = 1; row <= 50; ++row) {
            const auto it = byDesignedRow.find(row);
            EXPECT_EQ(cellText(row, 2), it == byDesignedRow.end() ? QString() : it->second) << "row " << row;
        }
    }

    void expectBoard(const std::map<int, QString>& amounts, const QString& others = {})
    {
        for (int n = 1; n <= 49; ++n) {
            const auto it = amounts.find(n);
            EXPECT_EQ(textOf(entryName(n)), it == amounts.end() ? others : it->second) << "number " << n;
        }
    }

    void expectMessages(const std::vector<std::pair<MessageIcon, std::pair<const char*, const char*>>>& shown,
        MessageButtons buttons = MessageButtons::Ok)
    {
        ASSERT_EQ(m_prompter.messages.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(m_prompter.messages[i].icon, shown[i].first) << i;
            EXPECT_EQ(m_prompter.messages[i].title, gbk(shown[i].second.first)) << i;
            EXPECT_EQ(m_prompter.messages[i].text, gbk(shown[i].second.second)) << i;
            EXPECT_EQ(m_prompter.messages[i].buttons, buttons) << i;
        }
        m_prompter.messages.clear();
    }

    void expectOneMessage(
        MessageIcon icon, const char* title, const char* text, MessageButtons buttons = MessageButtons::Ok)
    {
        expectMessages({{icon, {title, text}}}, buttons);
    }
};

TEST_F(CustomersPageTest, FirstStartCreatesTheBookWithItsDefaultCustomerAndTodaysCopy)
{
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(bookPath())));
    start();

    EXPECT_EQ(storedRows(), (std::vector<StoredRow>{{gbk("张三"), {}, "", ""}}));
    expectLists({QStringLiteral("张三")}, 0);
    expectCustomerButtons(false);
    // The selected total entry shows what it means from the start: the whole book, all zeros.
    for (int row = 1; row <= 50; ++row) {
        EXPECT_EQ(cellText(row, 1), QStringLiteral("0")) << row;
        EXPECT_EQ(cellText(row, 2), QString()) << row;
    }
    EXPECT_TRUE(m_prompter.messages.empty());

    const QDir backups(m_dir.filePath(QStringLiteral("备份")));
    EXPECT_EQ(backups.entryList(QDir::Files), QStringList{QStringLiteral("TolmUser-2024-02-10.db")});

    // Closing the window closes the book; the next start finds it as it was left.
    m_window.reset();
    start();
    expectLists({QStringLiteral("张三")}, 0);
    EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(CustomersPageTest, AddRenameAndDeleteThroughTheInputDialogAndConfirmations)
{
    start();

    // Cancel and an empty name change nothing and say nothing.
    m_input.answers = {std::nullopt, Text()};
    click(QStringLiteral("C超级按钮_添加用户"));
    click(QStringLiteral("C超级按钮_添加用户"));
    ASSERT_EQ(m_input.asked.size(), 2u);
    EXPECT_EQ(m_input.asked[0].title, gbk("添加用户"));
    EXPECT_EQ(m_input.asked[0].prompt, gbk("请输入需要添加的用户名称"));
    EXPECT_EQ(m_input.asked[0].initial, Text());
    expectLists({QStringLiteral("张三")}, 0);

    m_input.answers = {gbk("张三")};
    click(QStringLiteral("C超级按钮_添加用户"));
    expectOneMessage(MessageIcon::Warning, "用户名称重复", "所输入的用户名称已经存在，请重新输入。");
    EXPECT_EQ(storedRows().size(), 1u);

    // A trailing blank makes another name; quotes, backslashes and percent signs are names too.
    const QString odd = QStringLiteral("O'Neil \"Q\" 50%\\");
    for (const QString& name : {QStringLiteral("张三 "), QStringLiteral("李四"), odd}) {
        m_input.answers = {gbkOf(name)};
        click(QStringLiteral("C超级按钮_添加用户"));
    }
    EXPECT_TRUE(m_prompter.messages.empty());
    // The new customer is selected on the customer page and shown, empty; page 1 shows the total.
    expectLists({QStringLiteral("张三"), QStringLiteral("张三 "), QStringLiteral("李四"), odd}, 4);
    expectCustomerButtons(true);
    expectGridAmounts({}, QString());
    EXPECT_EQ(storedRows().back().name, gbkOf(odd));

    // Rename: its own name and another's are duplicates; Cancel stops.
    choose(CustomerList, 3);
    m_input.answers = {gbk("李四"), gbk("张三"), std::nullopt};
    const std::size_t askedBefore = m_input.asked.size();
    for (int i = 0; i < 3; ++i)
        click(QStringLiteral("C超级按钮_修改名称"));
    ASSERT_EQ(m_input.asked.size(), askedBefore + 3);
    EXPECT_EQ(m_input.asked[askedBefore].title, gbk("修改名称"));
    EXPECT_EQ(m_input.asked[askedBefore].prompt, gbk("请输入当前用户新的名称"));
    EXPECT_EQ(m_input.asked[askedBefore].initial, gbk("李四"));
    expectMessages({{MessageIcon::Warning, {"用户名称重复", "所输入的用户名称已经存在，请重新输入。"}},
        {MessageIcon::Warning, {"用户名称重复", "所输入的用户名称已经存在，请重新输入。"}}});

    m_input.answers = {gbk("王五")};
    click(QStringLiteral("C超级按钮_修改名称"));
    expectOneMessage(MessageIcon::Information, "成功", "修改当前用户名称成功");
    // The customer keeps its place and its commands.
    expectLists({QStringLiteral("张三"), QStringLiteral("张三 "), QStringLiteral("王五"), odd}, 3);
    expectCustomerButtons(true);
    EXPECT_EQ(storedRows()[2].name, gbk("王五"));

    // Delete asks first, naming the customer; Cancel keeps it.
    m_prompter.answers = {MessageAnswer::Cancel};
    click(QStringLiteral("C超级按钮_删除用户"));
    expectOneMessage(MessageIcon::Warning, "删除用户",
        "请确认是否删除用户【王五】？\r\n注意，删除后无法恢复数据！！！", MessageButtons::OkCancel);
    EXPECT_EQ(storedRows().size(), 4u);

    click(QStringLiteral("C超级按钮_删除用户"));
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[1].title, gbk("成功"));
    EXPECT_EQ(m_prompter.messages[1].text, gbk("删除当前用户成功"));
    m_prompter.messages.clear();
    // The last entry is selected and shown afterwards.
    expectLists({QStringLiteral("张三"), QStringLiteral("张三 "), odd}, 3);
    EXPECT_EQ(storedRows().size(), 3u);

    // Deleting every customer leaves the total entry alone, selected, with its commands off.
    for (int left = 3; left > 0; --left) {
        choose(CustomerList, 1);
        click(QStringLiteral("C超级按钮_删除用户"));
    }
    expectLists({}, 0);
    expectCustomerButtons(false);
    expectGridAmounts({}, QStringLiteral("0"), QStringLiteral("0"));
    EXPECT_TRUE(storedRows().empty());

    // The next start finds an empty book and puts the default customer back.
    m_window.reset();
    start();
    expectLists({QStringLiteral("张三")}, 0);
}

TEST_F(CustomersPageTest, ClearEmptiesOneCustomerOrTheWholeBook)
{
    writeBook({{gbk("张三"), {{7, "100"}}, "100", gbk("七号100")},
        {gbk("李四"), {{7, "-30"}, {8, "5"}}, "-25", "08=5"}});
    start();
    choose(CustomerList, 2);
    expectGridAmounts({{7, QStringLiteral("-30")}, {8, QStringLiteral("5")}}, QStringLiteral("-25"));
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_单子内容")), QStringLiteral("08=5"));

    m_prompter.answers = {MessageAnswer::Cancel};
    click(QStringLiteral("C超级按钮_清除数据"));
    expectOneMessage(MessageIcon::Warning, "清除数据",
        "请确认是否清除用户【李四】的所有数据？\r\n清除后可以用“撤销上次统计”恢复。",
        MessageButtons::OkCancel);
    EXPECT_EQ(storedRows()[1].total, "-25");

    click(QStringLiteral("C超级按钮_清除数据"));
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[1].icon, MessageIcon::Information);
    EXPECT_EQ(m_prompter.messages[1].text, gbk("清除当前用户数据成功"));
    m_prompter.messages.clear();
    EXPECT_EQ(storedRows(),
        (std::vector<StoredRow>{
            {gbk("张三"), {{7, "100"}}, "100", gbk("七号100")}, {gbk("李四"), {}, "", ""}}));
    // The name stays selected and is shown again, empty.
    expectLists({QStringLiteral("张三"), QStringLiteral("李四")}, 2);
    expectGridAmounts({}, QString());
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_单子内容")), QString());

    // With the total entry, every customer is emptied after its own question.
    choose(CustomerList, 0);
    expectGridAmounts({{7, QStringLiteral("100")}}, QStringLiteral("100"), QStringLiteral("0"));
    m_prompter.answers = {MessageAnswer::Cancel};
    click(QStringLiteral("C超级按钮_清除数据"));
    expectOneMessage(MessageIcon::Warning, "清除全部用户数据",
        "请确认是否清除全部用户的所有数据？\r\n清除后每位用户都可以用“撤销上次统计”恢复。",
        MessageButtons::OkCancel);
    EXPECT_EQ(storedRows()[0].total, "100");

    click(QStringLiteral("C超级按钮_清除数据"));
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[1].text, gbk("清除全部用户的所有数据成功"));
    m_prompter.messages.clear();
    EXPECT_EQ(storedRows(), (std::vector<StoredRow>{{gbk("张三"), {}, "", ""}, {gbk("李四"), {}, "", ""}}));
    expectLists({QStringLiteral("张三"), QStringLiteral("李四")}, 0);
    expectGridAmounts({}, QStringLiteral("0"), QStringLiteral("0"));
}

TEST_F(CustomersPageTest, TallyIsStoredForTheSelectedCustomerAndLoadedBack)
{
    writeBook({{gbk("张三"), {}, "", ""}, {gbk("李四"), {{1, "1"}, {9, "12abc"}}, "13", gbk("旧单")}});
    start();
    click(QStringLiteral("D选择框_统计后自动清空单子")); // keep the slip, stamped

    // A customer without amounts loads as an empty board that totals 0, also after the total
    // entry showed the whole book at the start.
    ASSERT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("13"));
    choose(TallyList, 1);
    expectBoard({});
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("0"));
    EXPECT_EQ(textOf(SlipBox), QString());

    // Line breaks and apostrophes are stored as the slip holds them, without the stamp.
    const QString slip = QStringLiteral("01=58 02=68\n'龙'各10");
    type(SlipBox, slip);
    click(TallyButton);
    EXPECT_TRUE(m_prompter.messages.empty());
    const std::map<int, Text> firstTally{
        {1, "68"}, {2, "68"}, {13, "10"}, {25, "10"}, {37, "10"}, {49, "10"}};
    EXPECT_EQ(storedRows()[0], (StoredRow{gbk("张三"), firstTally, "176", gbk("01=58 02=68\r\n'龙'各10")}));
    EXPECT_TRUE(textOf(SlipBox).startsWith(slip + QStringLiteral("\n\n【此单已统计")));

    // The next slip adds to the board; the stored slip is the new one alone. While it runs, nothing
    // can load another board or change this one under it.
    type(SlipBox, QStringLiteral("03=10"));
    auto* page = m_window->findChild<ui::TallyPage*>();
    QSignalSpy finished(page, &ui::TallyPage::tallyFinished);
    control<QPushButton>(TallyButton)->click();
    ASSERT_TRUE(page->isTallying());
    EXPECT_FALSE(control<QListWidget>(TallyList)->isEnabled());
    for (const char16_t* name :
        {u"A超级按钮_显示总单", u"A超级按钮_增加", u"A超级按钮_减少", u"A超级按钮_全清"})
        EXPECT_FALSE(enabled(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(control<QListWidget>(TallyList)->isEnabled());
    EXPECT_TRUE(enabled(QStringLiteral("A超级按钮_显示总单")));
    std::map<int, Text> secondTally = firstTally;
    secondTally[3] = "10";
    EXPECT_EQ(storedRows()[0], (StoredRow{gbk("张三"), secondTally, "186", "03=10"}));

    // Another customer's stored texts come back as they are, then 张三's again.
    choose(TallyList, 2);
    expectBoard({{1, QStringLiteral("1")}, {9, QStringLiteral("12abc")}});
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("13"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("旧单"));
    choose(TallyList, 1);
    std::map<int, QString> shown;
    for (const auto& [number, amount] : secondTally)
        shown[number] = QString::fromLatin1(amount.bytes()); // digits
    expectBoard(shown);
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("186"));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("03=10"));

    // The customer page shows what was stored.
    choose(CustomerList, 1);
    expectGridAmounts(shown, QStringLiteral("186"));
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_单子内容")), QStringLiteral("03=10"));

    // A tally on the total entry stores nothing and says so.
    choose(TallyList, 0);
    type(SlipBox, QStringLiteral("04=1"));
    const std::vector<StoredRow> before = storedRows();
    click(TallyButton);
    expectOneMessage(
        MessageIcon::Information, "注意", "当前未选择任何用户，只进行统计而已，并未保存任何数据。");
    EXPECT_EQ(storedRows(), before);
}

TEST_F(CustomersPageTest, AdjustmentsAreStoredForACustomerOnly)
{
    writeBook({{gbk("张三"), {{5, "10"}}, "10", "05=10"}});
    start();
    choose(TallyList, 1);

    click(QStringLiteral("H05"));
    click(QStringLiteral("H06"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("7"));
    click(QStringLiteral("A超级按钮_增加"));
    EXPECT_EQ(storedRows()[0], (StoredRow{gbk("张三"), {{5, "17"}, {6, "7"}}, "24", "05=10"}));

    // The slip box as it stands is stored with the board.
    type(SlipBox, QStringLiteral("改过"));
    click(QStringLiteral("H06"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("3"));
    click(QStringLiteral("A超级按钮_减少"));
    EXPECT_EQ(storedRows()[0], (StoredRow{gbk("张三"), {{5, "17"}, {6, "4"}}, "21", gbk("改过")}));

    // On the total entry the adjustment changes the board alone, silently.
    choose(TallyList, 0);
    click(QStringLiteral("H05"));
    click(QStringLiteral("A超级按钮_增加"));
    EXPECT_EQ(textOf(entryName(5)), QStringLiteral("20"));
    EXPECT_EQ(storedRows()[0].amounts.at(5), "17");
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(CustomersPageTest, TotalSlipShowsTheWholeBookOnTheBoard)
{
    writeBook({{gbk("张三"), {{7, "100"}}, "100", gbk("张三的单")}, {gbk("李四"), {{7, "-30"}}, "-30", ""}});
    start();
    choose(TallyList, 1);
    click(QStringLiteral("H01"));
    click(QStringLiteral("肖02"));

    click(QStringLiteral("A超级按钮_显示总单"));
    EXPECT_EQ(selectedRowOf(TallyList), 0);
    expectBoard({{7, QStringLiteral("70")}}, QStringLiteral("0"));
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("70"));
    EXPECT_EQ(textOf(SlipBox), QString());
    EXPECT_FALSE(isOn(QStringLiteral("H01")));
    EXPECT_FALSE(isOn(QStringLiteral("肖02")));
    EXPECT_FALSE(isOn(QStringLiteral("H14")));
    EXPECT_EQ(storedRows()[0], (StoredRow{gbk("张三"), {{7, "100"}}, "100", gbk("张三的单")}));

    // Selecting the total entry shows the same after a customer was loaded.
    choose(TallyList, 2);
    expectBoard({{7, QStringLiteral("-30")}});
    choose(TallyList, 0);
    expectBoard({{7, QStringLiteral("70")}}, QStringLiteral("0"));

    // A change of the lists leaves the entry selected, with its board and slip.
    choose(TallyList, 1);
    m_input.answers = {gbk("王五")};
    click(QStringLiteral("C超级按钮_添加用户"));
    EXPECT_EQ(selectedRowOf(TallyList), 1);
    expectBoard({{7, QStringLiteral("100")}});
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("张三的单"));
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(CustomersPageTest, SettlementGridShowsTheEntryAndSettlesIt)
{
    writeBook({{gbk("张三"), {{18, "100"}, {19, "-5"}}, "1000", ""}, {gbk("李四"), {{18, "50"}}, "50", ""}});
    start();
    choose(CustomerList, 1);
    expectCustomerButtons(true);
    expectGridAmounts({{18, QStringLiteral("100")}, {19, QStringLiteral("-5")}}, QStringLiteral("1000"));
    expectSettlement({});

    // Designed row r is table row r - 1: the header row is the table's own, the total row bold,
    // every number row its ball picture and no text.
    auto* grid = control<QTableWidget>(QStringLiteral("C高级表格"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("号码"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("金额"));
    EXPECT_TRUE(cell(1, 0)->icon().isNull());
    for (int column = 0; column < 3; ++column)
        EXPECT_TRUE(cell(1, column)->font().bold());
    for (int n = 1; n <= 49; ++n) {
        EXPECT_FALSE(cell(n + 1, 0)->icon().isNull()) << n;
        EXPECT_EQ(cell(n + 1, 0)->toolTip(), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(cell(n + 1, 0)->text(), QString());
        EXPECT_FALSE(cell(n + 1, 1)->font().bold());
        EXPECT_TRUE(cell(n + 1, 1)->textAlignment() & Qt::AlignRight);
    }
    EXPECT_EQ(grid->columnWidth(0), 80);
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_EQ(grid->columnWidth(2), 120);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The worked example: 100 on 18 at odds 40 pays 4000 against stakes of 1000.
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_开奖号码")), QStringLiteral("18"));
    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("-3000")}, {19, QStringLiteral("-4000")}});

    // A second settlement leaves only its own result; a negative stake is money received.
    type(QStringLiteral("C编辑框_开奖号码"), QStringLiteral("19"));
    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("1200")}, {20, QStringLiteral("200")}});
    // Nothing staked on the winning number: nothing paid.
    type(QStringLiteral("C编辑框_开奖号码"), QStringLiteral("49"));
    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("1000")}, {50, QStringLiteral("-0")}});
    EXPECT_TRUE(m_prompter.messages.empty());

    // A number outside 1 ... 49 is reported as it is typed and refused by 结算, which changes nothing.
    // So is a text that is no whole number, with the text itself in the message.
    const std::pair<const char*, const char*> wrongNumbers[] = {
        {"50", "填写开奖号码错误，请重新填写。"},
        {"0", "填写开奖号码错误，请重新填写。"},
        {"", "“开奖号码”里的“”不是整数，请重新填写。"},
        {"1O", "“开奖号码”里的“1O”不是整数，请重新填写。"},
    };
    for (const auto& [wrong, message] : wrongNumbers) {
        type(QStringLiteral("C编辑框_开奖号码"), QString::fromUtf8(wrong));
        click(QStringLiteral("C超级按钮_结算"));
        expectMessages({{MessageIcon::Error, {"错误", message}}, {MessageIcon::Error, {"错误", message}}});
        expectSettlement({{1, QStringLiteral("1000")}, {50, QStringLiteral("-0")}});
    }

    // Odds are stored as typed when valid, full-width digits included.
    type(QStringLiteral("C编辑框_开奖号码"), QStringLiteral("18"));
    type(QStringLiteral("C编辑框_结算赔率"), QStringLiteral("４０"));
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(settingsFile().readSetting(gbk("用户中心"), gbk("结算赔率")), gbk("４０"));
    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("-3000")}, {19, QStringLiteral("-4000")}});
    // Refused odds are reported as typed, not stored, and refuse 结算, which changes nothing.
    const std::pair<const char*, const char*> wrongOdds[] = {
        {"", "“结算赔率”里的“”不是整数，请重新填写。"},
        {"0", "填写结算赔率错误，请重新填写。"},
        {"x", "“结算赔率”里的“x”不是整数，请重新填写。"},
        {"40.5", "“结算赔率”里的“40.5”不是整数，请重新填写。"},
    };
    for (const auto& [wrong, message] : wrongOdds) {
        type(QStringLiteral("C编辑框_结算赔率"), QString::fromUtf8(wrong));
        expectOneMessage(MessageIcon::Error, "错误", message);
        EXPECT_EQ(settingsFile().readSetting(gbk("用户中心"), gbk("结算赔率")), gbk("４０"));
        click(QStringLiteral("C超级按钮_结算"));
        expectOneMessage(MessageIcon::Error, "错误", message);
        expectSettlement({{1, QStringLiteral("-3000")}, {19, QStringLiteral("-4000")}});
    }
    type(QStringLiteral("C编辑框_结算赔率"), QStringLiteral("10"));

    // Another entry empties the settlement column; the total entry settles the whole book.
    choose(CustomerList, 0);
    expectCustomerButtons(false);
    expectSettlement({});
    expectGridAmounts({{18, QStringLiteral("150")}, {19, QStringLiteral("-5")}}, QStringLiteral("1050"),
        QStringLiteral("0"));
    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("-450")}, {19, QStringLiteral("-1500")}});
    EXPECT_TRUE(m_prompter.messages.empty());

    // The odds come back at the next start.
    m_window.reset();
    start();
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_结算赔率")), QStringLiteral("10"));
    EXPECT_TRUE(m_prompter.messages.empty());
}

TEST_F(CustomersPageTest, StoredSettlementOddsAreCheckedAtStartUp)
{
    {
        SettingsStore file = settingsFile();
        ASSERT_TRUE(file.writeSetting(gbk("用户中心"), gbk("结算赔率"), "abc"));
    }
    start();
    expectOneMessage(MessageIcon::Error, "错误", "“结算赔率”里的“abc”不是整数，请重新填写。");
    EXPECT_EQ(textOf(QStringLiteral("C编辑框_结算赔率")), QStringLiteral("abc"));
    EXPECT_EQ(settingsFile().readSetting(gbk("用户中心"), gbk("结算赔率")), "abc");
}

// Odds the settings file cannot take still settle, as the box shows them, and the file's failure is
// said once while it lasts, not at every key.
TEST_F(CustomersPageTest, OddsTheFileCannotTakeSettleAndAreSaidUnsavedOnce)
{
    writeBook({{gbk("张三"), {{18, "100"}}, "1000", ""}});
    start();
    choose(CustomerList, 1);
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkdir(settingsPath()));

    type(QStringLiteral("C编辑框_结算赔率"), QStringLiteral("20"));
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("保存失败"));
    EXPECT_NE(m_prompter.messages[0].text.view().find(gbk("这个名称是一个文件夹，不是文件")),
        std::string_view::npos);
    m_prompter.messages.clear();
    type(QStringLiteral("C编辑框_结算赔率"), QStringLiteral("30"));
    EXPECT_TRUE(m_prompter.messages.empty());

    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("-2000")}, {19, QStringLiteral("-3000")}});
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
}

TEST_F(CustomersPageTest, AFileThatIsNoBookIsLeftAloneAndEveryCommandSaysSo)
{
    const std::string garbage = "This is a letter, not a customer book.\n" + std::string(3000, 'x');
    writeBytes(bookPath(), garbage);
    start();
    // The start says what is wrong and with which file.
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Error);
    EXPECT_NE(m_prompter.messages[0].text.view().find(gbk("已损坏或不是数据库文件")), std::string_view::npos);
    // Named as the program names it, with the system's separator before the file's name.
    EXPECT_NE(m_prompter.messages[0].text.view().find(
                  utf8ToGbk(pathInDirectory(m_dir.path().toStdString(), "TolmUser.db"))),
        std::string_view::npos);
    m_prompter.messages.clear();
    expectLists({}, 0);

    // An add that cannot be stored says so; the name is not listed.
    m_input.answers = {gbk("李四")};
    click(QStringLiteral("C超级按钮_添加用户"));
    expectOneMessage(MessageIcon::Error, "失败", "添加用户失败，请重试。");
    expectLists({}, 0);
    expectGridAmounts({}, QStringLiteral("0"), QStringLiteral("0"));

    click(QStringLiteral("C超级按钮_清除数据"));
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("清除全部用户数据"));
    EXPECT_EQ(m_prompter.messages[1].icon, MessageIcon::Error);
    EXPECT_EQ(m_prompter.messages[1].title, gbk("失败"));
    EXPECT_EQ(m_prompter.messages[1].text, gbk("清除全部用户的所有数据失败，请重试。"));
    m_prompter.messages.clear();

    click(QStringLiteral("A超级按钮_显示总单"));
    expectBoard({}, QStringLiteral("0"));
    click(QStringLiteral("C超级按钮_结算"));
    expectSettlement({{1, QStringLiteral("0")}, {19, QStringLiteral("-0")}});

    m_window.reset();
    EXPECT_EQ(readBytes(bookPath()), garbage);
    const QDir backups(m_dir.filePath(QStringLiteral("备份")));
    EXPECT_TRUE(backups.entryList(QDir::Files).isEmpty());
}

TEST_F(CustomersPageTest, ABookThatFailsLaterReportsEveryFailedCommand)
{
    start();
    m_input.answers = {gbk("李四")};
    click(QStringLiteral("C超级按钮_添加用户"));
    choose(TallyList, 2);
    // Another program takes the table away while the window is open.
    ForeignClient(bookPath()).execute("DROP TABLE Vokuser");

    click(QStringLiteral("H01"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("3"));
    // Nothing stored, and the book's reason given.
    const auto expectNotStored = [&](const char* what) {
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        const RecordedMessage& shown = m_prompter.messages[0];
        EXPECT_EQ(shown.icon, MessageIcon::Warning);
        EXPECT_EQ(shown.title, gbk("保存失败"));
        EXPECT_EQ(shown.text.view().rfind(
                      gbk(std::string("保存用户数据失败：") + what + "用户数据没有改动。\r\n"), 0),
            0u)
            << gbkToUtf8(shown.text);
        EXPECT_NE(shown.text.view().find("no such table: Vokuser"), std::string_view::npos)
            << gbkToUtf8(shown.text);
        m_prompter.messages.clear();
    };
    click(QStringLiteral("A超级按钮_增加"));
    expectNotStored("这次增加/减少没有保存到用户【李四】，");
    type(SlipBox, QStringLiteral("01=5"));
    click(TallyButton);
    expectNotStored("这张单子没有计入用户【李四】，");
    // Neither change reached the board: doing either again, as the messages ask, adds it once.
    EXPECT_EQ(textOf(entryName(1)), QString());
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("01=5"));

    choose(CustomerList, 2);
    m_input.answers = {gbk("王五")};
    click(QStringLiteral("C超级按钮_修改名称"));
    expectOneMessage(MessageIcon::Error, "失败", "修改当前用户名称失败，请重试。");
    click(QStringLiteral("C超级按钮_删除用户"));
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[1].text, gbk("删除当前用户失败，请重试。"));
    m_prompter.messages.clear();
    click(QStringLiteral("C超级按钮_清除数据"));
    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[1].text, gbk("清除当前用户数据失败，请重试。"));
    m_prompter.messages.clear();
    // The lists keep what they showed.
    expectLists({QStringLiteral("张三"), QStringLiteral("李四")}, 2, 2);
}

} // namespace
} // namespace lorvane::test

namespace lorvane::test {
namespace {

// A customer deleted on page 3 while page 1 shows their figures: the board and the copied text
// become the total slip of the customers that remain, never the deleted customer's figures under
// another name.
TEST_F(CustomersPageTest, DeletedCustomersFiguresLeaveTheBoard)
{
    writeBook({{gbk("测试客"), {{1, "5572602"}}, "5572602", gbk("01=5572602")},
        {gbk("阿强"), {{7, "2604"}}, "2604", ""}});
    start();
    choose(TallyList, 1);
    expectBoard({{1, QStringLiteral("5572602")}});

    choose(CustomerList, 1);
    m_prompter.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    click(QStringLiteral("C超级按钮_删除用户"));
    EXPECT_EQ(storedRows().size(), 1u);
    EXPECT_EQ(selectedRowOf(TallyList), 0);
    expectBoard({{7, QStringLiteral("2604")}}, QStringLiteral("0"));
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("2604"));

    click(QStringLiteral("A超级按钮_复制"));
    const Text copied = m_clipboard.text();
    EXPECT_NE(copied.view().find(gbk("★总单★> 统计结果如下】")), std::string_view::npos) << gbkToUtf8(copied);
    EXPECT_NE(copied.view().find(gbk("〖合计：2604〗")), std::string_view::npos) << gbkToUtf8(copied);
    EXPECT_EQ(copied.view().find(gbk("测试客")), std::string_view::npos);
}

// Page 3 shows a customer's stored figures as soon as a tally or a clear on another page changes
// them, without another click.
TEST_F(CustomersPageTest, PageThreeFollowsEveryStoredChange)
{
    writeBook({{gbk("阿强"), {}, "", ""}});
    start();
    choose(CustomerList, 1);
    expectGridAmounts({}, QString());

    choose(TallyList, 1);
    type(SlipBox, QStringLiteral("01=5 02=7"));
    click(TallyButton);
    expectGridAmounts({{1, QStringLiteral("5")}, {2, QStringLiteral("7")}}, QStringLiteral("12"));

    // Cleared on page 3 while page 1 shows him: page 1 drops the cleared figures, so the next
    // tally cannot bring them back.
    m_prompter.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    click(QStringLiteral("C超级按钮_清除数据"));
    expectBoard({});
    type(SlipBox, QStringLiteral("03=1"));
    click(TallyButton);
    EXPECT_EQ(storedRows(), (std::vector<StoredRow>{{gbk("阿强"), {{3, "1"}}, "1", gbk("03=1")}}));
    expectGridAmounts({{3, QStringLiteral("1")}}, QStringLiteral("1"));
}

// A customer that cannot be loaded (another program holds the book locked) leaves the board with
// the owner it had: the list goes back to that entry, the failure is shown, and no later tally
// stores the board under the customer that was clicked.
TEST_F(CustomersPageTest, FailedLoadNeverPutsTheBoardUnderTheClickedName)
{
    const StoredRow zhang{gbk("张三"), {{1, "105"}, {2, "200"}}, "305", gbk("01=105 02=200")};
    writeBook({zhang});
    start();
    type(SlipBox, QStringLiteral("03=77"));
    click(TallyButton);

    ForeignClient other(bookPath());
    other.execute("BEGIN EXCLUSIVE");
    m_prompter.messages.clear();
    auto* list = control<QListWidget>(TallyList);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("读取失败"));
    EXPECT_NE(m_prompter.messages[0].text.view().find(gbk("张三")), std::string_view::npos);
    EXPECT_EQ(selectedRowOf(TallyList), 0);
    // The total slip the start showed, with the slip counted onto it.
    expectBoard({{1, QStringLiteral("105")}, {2, QStringLiteral("200")}, {3, QStringLiteral("77")}},
        QStringLiteral("0"));

    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            other.execute("ROLLBACK");
        m_prompter.messages.clear();
        type(SlipBox, QStringLiteral("04=44"));
        click(TallyButton);
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        EXPECT_EQ(m_prompter.messages[0].text, gbk("当前未选择任何用户，只进行统计而已，并未保存任何数据。"));
    }
    EXPECT_EQ(storedRows(), std::vector<StoredRow>{zhang});

    // Once the book is free the click loads him as usual.
    choose(TallyList, 1);
    expectBoard({{1, QStringLiteral("105")}, {2, QStringLiteral("200")}});
}

} // namespace
} // namespace lorvane::test

namespace lorvane::test {
namespace {

// A stored slip of 1 MB on one line would keep the window laying it out for minutes: the box shows
// the start of each long line, read-only, and the tally still counts the whole stored slip.
TEST_F(CustomersPageTest, AVeryLongStoredSlipShowsInPartAndCountsWhole)
{
    Text slip;
    for (int i = 0; i < 200000; ++i)
        slip += "01=1 ";
    writeBook({{gbk("长单"), {}, "", slip}});
    start();
    choose(TallyList, 1);
    auto* box = control<QPlainTextEdit>(SlipBox);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_LT(box->toPlainText().size(), 2000);
    EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("【这张单子有很长的行")));

    // The stored slip was counted before (the book's journal begins with it): counted again only
    // on purpose, and then whole.
    m_prompter.chosen = {0};
    click(TallyButton);
    ASSERT_FALSE(m_prompter.messages.empty());
    EXPECT_EQ(m_prompter.messages.front().title, gbk("重复统计"));
    EXPECT_EQ(textOf(entryName(1)), QStringLiteral("200000"));
    EXPECT_EQ(storedRows()[0].slip, slip);
    EXPECT_EQ(storedRows()[0].amounts, (std::map<int, Text>{{1, "200000"}}));
    // The tally cleared the box, which takes typing again.
    EXPECT_EQ(textOf(SlipBox), QString());
    EXPECT_FALSE(box->isReadOnly());
    // Page 3 shows the stored slip the same way.
    choose(CustomerList, 1);
    EXPECT_TRUE(control<QPlainTextEdit>(QStringLiteral("C编辑框_单子内容"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("【这张单子有很长的行")));
}

} // namespace
} // namespace lorvane::test
