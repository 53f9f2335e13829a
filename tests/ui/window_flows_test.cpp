// The flows a clerk goes through between the two customer lists, against a real book file: none
// of them stores money under the wrong customer, takes stored money away without asking, or drops
// a slip that was not counted.

#include "window_fixture.h"

#include "customers/foreign_client.h"
#include "ui/dialog_prompter.h"
#include "ui/tally_page.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <vector>

namespace lorvane::test {
namespace {

const QString AddButton = QStringLiteral("C超级按钮_添加用户");
const QString RenameButton = QStringLiteral("C超级按钮_修改名称");
const QString DeleteButton = QStringLiteral("C超级按钮_删除用户");
const QString ClearButton = QStringLiteral("C超级按钮_清除数据");
const QString SettleButton = QStringLiteral("C超级按钮_结算");

QString entryName(int number)
{
    return QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0'));
}

struct Customer {
    const char* name;
    std::map<int, Text> amounts;
    Text total;
    const char* slip;
};

class WindowFlowsTest : public WindowTest {
protected:
    void writeBook(const std::vector<Customer>& customers)
    {
        ForeignClient book(bookPath());
        book.createBook();
        for (const Customer& c : customers)
            book.insertCustomer(gbk(c.name), c.amounts, c.total, gbk(c.slip));
    }

    // Every stored row as another program reads it: name, then the non-empty amounts.
    std::map<std::string, std::map<int, std::string>> storedBook() const
    {
        ForeignClient book(bookPath());
        std::map<std::string, std::map<int, std::string>> rows;
        for (const auto& columns : book.rows("SELECT * FROM Vokuser")) {
            auto& amounts = rows[gbkToUtf8(Text(columns[0]))];
            for (int n = 1; n <= 49; ++n) {
                if (!columns[static_cast<std::size_t>(n)].empty())
                    amounts[n] = columns[static_cast<std::size_t>(n)];
            }
        }
        return rows;
    }

    std::size_t journalLength() const
    {
        return ForeignClient(bookPath()).rows("SELECT id FROM Vokjournal").size();
    }

    // The slip the newest journal entry records.
    std::string lastJournalSlip() const
    {
        const auto rows
            = ForeignClient(bookPath()).rows("SELECT danzineirong FROM Vokjournal ORDER BY id DESC LIMIT 1");
        return rows.empty() ? std::string() : gbkToUtf8(Text(rows.front().front()));
    }

    std::map<int, std::string> board() const
    {
        std::map<int, std::string> amounts;
        for (int n = 1; n <= 49; ++n) {
            if (const QString text = textOf(entryName(n)); !text.isEmpty() && text != QStringLiteral("0"))
                amounts[n] = text.toStdString();
        }
        return amounts;
    }

    int selectedRowOf(const QString& listName) const
    {
        auto* list = control<QListWidget>(listName);
        const QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 ? list->row(selected.first()) : -1;
    }

    QString selectedTextOf(const QString& listName) const
    {
        const QList<QListWidgetItem*> selected = control<QListWidget>(listName)->selectedItems();
        return selected.size() == 1 ? selected.first()->text() : QString();
    }

    QString gridText(int designedRow, int column)
    {
        auto* grid = control<QTableWidget>(QStringLiteral("C高级表格"));
        const QTableWidgetItem* item = grid->item(designedRow - 1, column);
        return item != nullptr ? item->text() : QString();
    }

    // The one question asked since the last look, its captions and answer left to the caller.
    RecordedMessage onlyQuestion()
    {
        EXPECT_EQ(m_prompter.messages.size(), 1u);
        RecordedMessage asked = m_prompter.messages.empty() ? RecordedMessage{} : m_prompter.messages.front();
        m_prompter.messages.clear();
        return asked;
    }
};

// Renamed on page 3 while both pages show him: both stay on him under his new name, his own table
// is what 结算 settles, and page 1's board and slip stay his.
TEST_F(WindowFlowsTest, RenameKeepsBothPagesOnTheRenamedCustomer)
{
    writeBook({{"黑仔", {{5, "100"}, {18, "30"}}, "130", ""}, {"陈姐", {{18, "50"}}, "50", ""}});
    start();
    choose(TallyList, 1);
    type(SlipBox, QStringLiteral("09=4"));

    choose(CustomerList, 1);
    m_input.answers = {gbk("黑仔哥")};
    click(RenameButton);
    m_prompter.messages.clear();

    EXPECT_EQ(selectedTextOf(CustomerList), QStringLiteral("黑仔哥"));
    EXPECT_EQ(gridText(1, 1), QStringLiteral("130"));
    EXPECT_EQ(gridText(19, 1), QStringLiteral("30"));
    type(QStringLiteral("C编辑框_结算赔率"), QStringLiteral("47"));
    type(QStringLiteral("C编辑框_开奖号码"), QStringLiteral("18"));
    click(SettleButton);
    EXPECT_EQ(gridText(1, 2), QStringLiteral("-1280"));
    EXPECT_EQ(gridText(19, 2), QStringLiteral("-1410"));

    EXPECT_EQ(selectedTextOf(TallyList), QStringLiteral("黑仔哥"));
    EXPECT_EQ(board(), (std::map<int, std::string>{{5, "100"}, {18, "30"}}));
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("09=4"));
    click(TallyButton);
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(storedBook(),
        (std::map<std::string, std::map<int, std::string>>{
            {"黑仔哥", {{5, "100"}, {9, "4"}, {18, "30"}}}, {"陈姐", {{18, "50"}}}}));
}

// A save that would take stored money away, other than by −减少, 清除数据 or 撤销, asks first with
// the stored and the new totals; 取消, the default, leaves the book and the journal as they were.
TEST_F(WindowFlowsTest, ASaveThatLowersWhatIsStoredAsksFirst)
{
    writeBook({{"张三", {{1, "100"}, {2, "140"}}, "240", ""}});
    start();
    const std::size_t journalBefore = journalLength();
    const auto stored = storedBook();
    const Text question = gbk("【张三】已存 240，这次保存后是 40，少了 200。");

    // 全清 then 统计: the default answer stores nothing.
    choose(TallyList, 1);
    click(QStringLiteral("A超级按钮_全清"));
    type(SlipBox, QStringLiteral("03=40"));
    click(TallyButton);
    RecordedMessage asked = onlyQuestion();
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.choices, (TextList{gbk("仍然保存"), gbk("取消")}));
    EXPECT_EQ(storedBook(), stored);
    EXPECT_EQ(journalLength(), journalBefore);
    EXPECT_EQ(textOf(SlipBox), QStringLiteral("03=40"));

    // A hand edit of the board, then +增加: asked the same way.
    type(SlipBox, QString());
    choose(TallyList, 0);
    choose(TallyList, 1);
    type(entryName(2), QStringLiteral("0"));
    type(entryName(1), QStringLiteral("0"));
    click(QStringLiteral("H03"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("40"));
    m_prompter.chosen = {1};
    click(QStringLiteral("A超级按钮_增加"));
    EXPECT_EQ(onlyQuestion().text, question);
    EXPECT_EQ(storedBook(), stored);
    EXPECT_EQ(journalLength(), journalBefore);

    // 仍然保存 stores it.
    click(QStringLiteral("H03"));
    m_prompter.chosen = {0};
    click(QStringLiteral("A超级按钮_增加"));
    EXPECT_EQ(onlyQuestion().text, question);
    EXPECT_EQ(storedBook().at("张三"), (std::map<int, std::string>{{1, "0"}, {2, "0"}, {3, "40"}}));

    // −减少 takes money away by itself and asks nothing.
    click(QStringLiteral("H03"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("10"));
    click(QStringLiteral("A超级按钮_减少"));
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(storedBook().at("张三").at(3), "30");
}

// Another customer clicked while the slip box holds a slip nobody counted: the clerk says where it
// goes, and it is never dropped without a word.
TEST_F(WindowFlowsTest, SwitchingCustomerNeverLosesAnUncountedSlip)
{
    struct Case {
        const char* answer;
        std::size_t chosen;
        std::map<int, std::string> heiZaiAfter;
        QString boxAfter;
        std::map<int, std::string> liAfterTally; // after 统计 on 小李 with the box as it is
    };
    const Case cases[] = {
        {"统计给", 0, {{1, "5"}, {7, "5"}}, QStringLiteral("小李的单"), {{2, "6"}}},
        {"带到", 1, {{1, "5"}}, QStringLiteral("07=5"), {{2, "6"}, {7, "5"}}},
        {"放弃", 2, {{1, "5"}}, QStringLiteral("小李的单"), {{2, "6"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_window.reset();
        QFile::remove(QString::fromStdString(bookPath()));
        writeBook({{"黑仔", {{1, "5"}}, "5", "01=5"}, {"小李", {{2, "6"}}, "6", "小李的单"}});
        start();
        m_prompter.messages.clear();

        // An untouched slip goes with its customer without a question.
        choose(TallyList, 1);
        choose(TallyList, 2);
        choose(TallyList, 1);
        EXPECT_TRUE(m_prompter.messages.empty());

        type(SlipBox, QStringLiteral("07=5"));
        m_prompter.chosen = {c.chosen};
        choose(TallyList, 2);
        // Counted for him first, beside the window, and only then is the entry clicked loaded.
        ASSERT_TRUE(QTest::qWaitFor([this] { return selectedTextOf(TallyList) == QStringLiteral("小李"); }, 60000));
        const RecordedMessage asked = onlyQuestion();
        EXPECT_EQ(asked.choices, (TextList{gbk("统计给【黑仔】"), gbk("带到【小李】"), gbk("放弃这张单子")}));
        EXPECT_EQ(selectedTextOf(TallyList), QStringLiteral("小李"));
        EXPECT_EQ(storedBook().at("黑仔"), c.heiZaiAfter);
        EXPECT_EQ(board(), (std::map<int, std::string>{{2, "6"}}));
        EXPECT_EQ(textOf(SlipBox), c.boxAfter);

        if (c.boxAfter == QStringLiteral("07=5"))
            click(TallyButton);
        EXPECT_EQ(storedBook().at("小李"), c.liAfterTally);
        EXPECT_TRUE(m_prompter.messages.empty());
    }
}

// Adding, renaming or deleting another customer on page 3 leaves page 1 where it was, with its
// board and the slip typed into its box.
TEST_F(WindowFlowsTest, PageThreeChangesLeavePageOneAsItWas)
{
    writeBook({{"黑仔", {{1, "5"}}, "5", "01=5"}, {"小李", {{2, "6"}}, "6", ""}});
    start();
    choose(TallyList, 1);
    type(SlipBox, QStringLiteral("07=5"));

    const auto expectPageOneOnHeiZai = [this](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(selectedTextOf(TallyList), QStringLiteral("黑仔"));
        EXPECT_EQ(board(), (std::map<int, std::string>{{1, "5"}}));
        EXPECT_EQ(textOf(SlipBox), QStringLiteral("07=5"));
    };
    m_input.answers = {gbk("王五")};
    click(AddButton);
    expectPageOneOnHeiZai("add");
    choose(CustomerList, 2);
    m_input.answers = {gbk("小李子")};
    click(RenameButton);
    expectPageOneOnHeiZai("rename");
    m_prompter.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    click(DeleteButton);
    expectPageOneOnHeiZai("delete");
    // Deleted ahead of him, he moved up a place and is still the one selected.
    EXPECT_EQ(selectedRowOf(TallyList), 1);

    m_prompter.messages.clear();
    click(TallyButton);
    EXPECT_TRUE(m_prompter.messages.empty());
    EXPECT_EQ(storedBook().at("黑仔"), (std::map<int, std::string>{{1, "5"}, {7, "5"}}));
}

// The selected total entry shows the whole book from the start; an adjustment's journal entry says
// what it added, not what the slip box held; and clearing says that 撤销上次统计 brings it back.
TEST_F(WindowFlowsTest, StartUpAdjustmentsAndClearSayWhatTheyDo)
{
    writeBook({{"张三", {{1, "100"}, {7, "20"}}, "120", "张三的单"}, {"李四", {{7, "-5"}}, "-5", ""}});
    start();
    EXPECT_EQ(selectedRowOf(TallyList), 0);
    EXPECT_EQ(board(), (std::map<int, std::string>{{1, "100"}, {7, "15"}}));
    EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("115"));

    choose(TallyList, 1);
    click(QStringLiteral("H01"));
    click(QStringLiteral("H07"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("50"));
    click(QStringLiteral("A超级按钮_增加"));
    EXPECT_EQ(lastJournalSlip(), "+增加 50：01.07");
    click(QStringLiteral("H07"));
    type(QStringLiteral("A编辑框_增加减少金额"), QStringLiteral("3"));
    click(QStringLiteral("A超级按钮_减少"));
    EXPECT_EQ(lastJournalSlip(), "-减少 3：07");
    // The row keeps the slip box with its figures, as before.
    EXPECT_EQ(storedBook().at("张三"), (std::map<int, std::string>{{1, "150"}, {7, "67"}}));

    choose(CustomerList, 1);
    m_prompter.messages.clear();
    m_prompter.answers = {MessageAnswer::Cancel};
    click(ClearButton);
    RecordedMessage asked = onlyQuestion();
    EXPECT_EQ(asked.text, gbk("请确认是否清除用户【张三】的所有数据？\r\n清除后可以用“撤销上次统计”恢复。"));
    choose(CustomerList, 0);
    m_prompter.answers = {MessageAnswer::Cancel};
    click(ClearButton);
    asked = onlyQuestion();
    EXPECT_EQ(
        asked.text, gbk("请确认是否清除全部用户的所有数据？\r\n清除后每位用户都可以用“撤销上次统计”恢复。"));
}

// The real input dialog, typed into as a user would: a name with a character the book's GBK texts
// have no code for is refused, naming the character, and nothing is stored under a "?" in its place.
TEST_F(WindowFlowsTest, ANameTheBookCannotHoldIsRefusedNamingTheCharacter)
{
    writeBook({{"小王🐯", {}, "", ""}, {"张三", {{1, "5"}}, "5", ""}});
    ui::DialogInput dialog(m_prompter);
    m_inputInUse = &dialog;
    start();
    const auto names = [this] {
        std::vector<std::string> listed;
        for (const auto& [name, amounts] : storedBook())
            listed.push_back(name);
        return listed;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"小王?", "张三"}));

    // Types into the dialog the click opens, and presses OK.
    const auto typeIntoDialog = [](const QString& typed) {
        QTimer::singleShot(0, [typed] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()); }));
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            box->setTextValue(typed);
            box->accept();
        });
    };
    struct Case {
        const char* what;
        QString button;
        int row;
        QString typed;
        const char* notice; // empty: taken
    };
    const Case cases[] = {
        {"add an emoji", AddButton, 0, QStringLiteral("小王🐶"),
            "“小王?”里的第 3 个字（U+1F436）在 GBK "
            "编码里没有，无法保存，什么都没有改动。\r\n请换一个字再输入。"},
        {"rename to an emoji", RenameButton, 2, QStringLiteral("张😀三"),
            "“张?三”里的第 2 个字（U+1F600）在 GBK "
            "编码里没有，无法保存，什么都没有改动。\r\n请换一个字再输入。"},
        {"a lone surrogate", AddButton, 0, QString(QChar(0xD83D)) + QStringLiteral("李"),
            "“?李”里的第 1 个字（U+D83D）在 GBK "
            "编码里没有，无法保存，什么都没有改动。\r\n请换一个字再输入。"},
        {"a question mark typed", AddButton, 0, QStringLiteral("王?"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = storedBook();
        choose(CustomerList, c.row);
        m_prompter.messages.clear();
        typeIntoDialog(c.typed);
        click(c.button);
        if (*c.notice == '\0') {
            EXPECT_EQ(storedBook().size(), before.size() + 1);
            continue;
        }
        const RecordedMessage shown = onlyQuestion();
        EXPECT_EQ(shown.title, gbk("无法保存"));
        EXPECT_EQ(shown.text, gbk(c.notice));
        EXPECT_EQ(storedBook(), before);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"小王?", "张三", "王?"}));
}

} // namespace
} // namespace lorvane::test
