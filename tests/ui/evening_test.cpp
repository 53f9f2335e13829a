// A bookmaker's evening: seeded random sequences of what a clerk does, through the real window and
// against a real book file, checked after every step against a small reference model of the book.

#include "window_fixture.h"

#include "customers/customer_desk.h"
#include "customers/foreign_client.h"
#include "customers/open_book.h"
#include "ui/book_model.h"

#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace lorvane::test {
namespace {

using Amounts = std::array<std::int64_t, 49>;

std::int64_t numberOf(const std::string& text)
{
    return text.empty() ? 0 : std::stoll(text);
}

// What the book should hold: every customer in row order, with the changes 撤销上次统计 can take
// back, newest last.
struct Customer {
    std::string name;
    Amounts amounts{};
    std::vector<Amounts> undoable;
};

class EveningTest : public WindowTest {
protected:
    std::vector<std::pair<std::string, Amounts>> storedBook() const
    {
        ForeignClient book(bookPath());
        std::vector<std::pair<std::string, Amounts>> rows;
        for (const auto& columns : book.rows("SELECT * FROM Vokuser ORDER BY rowid")) {
            auto& row = rows.emplace_back(gbkToUtf8(Text(columns[0])), Amounts{});
            for (int n = 1; n <= 49; ++n)
                row.second[static_cast<std::size_t>(n - 1)] = numberOf(columns[static_cast<std::size_t>(n)]);
        }
        return rows;
    }

    Amounts board() const
    {
        Amounts amounts{};
        for (int n = 1; n <= 49; ++n) {
            amounts[static_cast<std::size_t>(n - 1)]
                = numberOf(textOf(QStringLiteral("HMJE%1").arg(n, 2, 10, QLatin1Char('0'))).toStdString());
        }
        return amounts;
    }

    QString selectedTextOf(const QString& listName) const
    {
        const QList<QListWidgetItem*> selected = control<QListWidget>(listName)->selectedItems();
        return selected.size() == 1 ? selected.first()->text() : QString();
    }

    void choose(const QString& listName, int row)
    {
        auto* list = control<QListWidget>(listName);
        showPageOf(list);
        QListWidgetItem* item = list->item(row);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    Amounts gridAmounts()
    {
        auto* grid = control<QTableWidget>(QStringLiteral("C高级表格"));
        showPageOf(grid);
        Amounts amounts{};
        for (int n = 1; n <= 49; ++n) {
            const QTableWidgetItem* item = grid->item(n, 1);
            amounts[static_cast<std::size_t>(n - 1)] = item ? numberOf(item->text().toStdString()) : 0;
        }
        return amounts;
    }

    // Says which messages other than the expected ones the step showed.
    void expectNoMessagesBut(const std::vector<const char*>& titles, const std::string& step)
    {
        std::vector<Text> expected;
        for (const char* title : titles)
            expected.push_back(gbk(title));
        for (const RecordedMessage& shown : m_prompter.messages) {
            EXPECT_NE(std::find(expected.begin(), expected.end(), shown.title), expected.end())
                << step << ": " << gbkToUtf8(shown.title) << " " << gbkToUtf8(shown.text);
        }
        m_prompter.messages.clear();
    }
};

TEST_F(EveningTest, AClerksRandomEveningLosesAndDoublesNothing)
{
    // A longer evening, or another, by hand: LORVANE_EVENING_STEPS and LORVANE_EVENING_SEED.
    const char* stepsSet = std::getenv("LORVANE_EVENING_STEPS");
    const char* seedSet = std::getenv("LORVANE_EVENING_SEED");
    const int Steps = stepsSet != nullptr ? std::atoi(stepsSet) : 240;
    std::mt19937 random(seedSet != nullptr ? static_cast<unsigned>(std::atol(seedSet)) : 20240210u);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };

    start();
    std::vector<Customer> book{{"张三", {}, {}}};
    int selected = -1; // page 1's customer, an index into `book`; -1: the total entry
    int fresh = 0; // for unique names and amounts
    std::array<int, 13> done{}; // the steps of each kind that ran

    for (int step = 0; step < Steps; ++step) {
        const int what = pick(13);
        std::string did = "step " + std::to_string(step) + " op " + std::to_string(what);
        const int customer = book.empty() ? -1 : pick(static_cast<int>(book.size()));
        const int number = 1 + pick(49);
        const std::int64_t amount = 1 + (++fresh % 97);
        if (what <= 1 && customer >= 0) {
            // Select a customer on page 1.
            choose(TallyList, customer + 1);
            selected = customer;
        } else if (what <= 3 && selected >= 0) {
            // 统计 a slip counted nowhere before.
            type(SlipBox,
                QStringLiteral("%1=%2 ").arg(number, 2, 10, QLatin1Char('0')).arg(amount + 1000 * step));
            click(TallyButton);
            Amounts delta{};
            delta[static_cast<std::size_t>(number - 1)] = amount + 1000 * step;
            Customer& c = book[static_cast<std::size_t>(selected)];
            c.amounts[static_cast<std::size_t>(number - 1)] += amount + 1000 * step;
            c.undoable.push_back(delta);
            expectNoMessagesBut({}, did);
        } else if (what == 4 && selected >= 0) {
            // +增加 or -减少 on one number.
            const bool up = pick(2) == 0;
            click(QStringLiteral("H%1").arg(number, 2, 10, QLatin1Char('0')));
            type(QStringLiteral("A编辑框_增加减少金额"), QString::number(amount));
            click(up ? QStringLiteral("A超级按钮_增加") : QStringLiteral("A超级按钮_减少"));
            Amounts delta{};
            delta[static_cast<std::size_t>(number - 1)] = up ? amount : -amount;
            Customer& c = book[static_cast<std::size_t>(selected)];
            c.amounts[static_cast<std::size_t>(number - 1)] += delta[static_cast<std::size_t>(number - 1)];
            c.undoable.push_back(delta);
            expectNoMessagesBut({}, did);
        } else if (what == 5 && selected >= 0) {
            // 全清 then 统计: asked first when it lowers what is stored; kept or cancelled.
            Customer& c = book[static_cast<std::size_t>(selected)];
            const bool lowers
                = std::any_of(c.amounts.begin(), c.amounts.end(), [](std::int64_t a) { return a > 0; });
            const bool save = pick(2) == 0;
            m_prompter.chosen = {save ? 0u : 1u};
            click(QStringLiteral("A超级按钮_全清"));
            type(SlipBox,
                QStringLiteral("%1=%2 ").arg(number, 2, 10, QLatin1Char('0')).arg(amount + 1000 * step));
            click(TallyButton);
            EXPECT_EQ(m_prompter.messages.size(), lowers ? 1u : 0u) << did;
            if (!lowers || save) {
                Amounts after{};
                after[static_cast<std::size_t>(number - 1)] = amount + 1000 * step;
                Amounts delta{};
                for (std::size_t i = 0; i < 49; ++i)
                    delta[i] = after[i] - c.amounts[i];
                c.amounts = after;
                c.undoable.push_back(delta);
            } else {
                // Cancelled: the box keeps the slip; shown again from the book.
                type(SlipBox, QString());
                click(QStringLiteral("A超级按钮_显示总单"));
                choose(TallyList, selected + 1);
            }
            m_prompter.chosen.clear();
            expectNoMessagesBut({"确认保存"}, did);
        } else if (what == 6 && selected >= 0) {
            // 撤销上次统计, confirmed.
            Customer& c = book[static_cast<std::size_t>(selected)];
            click(QStringLiteral("A按钮_撤销上次统计"));
            if (!c.undoable.empty()) {
                for (std::size_t i = 0; i < 49; ++i)
                    c.amounts[i] -= c.undoable.back()[i];
                c.undoable.pop_back();
            }
            expectNoMessagesBut({"撤销上次统计", "撤销", "提示", "没有可撤销的改动"}, did);
        } else if (what == 7) {
            // Add a customer on page 3.
            const std::string name = "客" + std::to_string(++fresh);
            m_input.answers = {gbk(name)};
            click(QStringLiteral("C超级按钮_添加用户"));
            book.push_back({name, {}, {}});
            expectNoMessagesBut({}, did);
        } else if (what == 8 && customer >= 0) {
            // Rename any customer on page 3, page 1's included.
            const std::string name = "改" + std::to_string(++fresh);
            choose(CustomerList, customer + 1);
            m_input.answers = {gbk(name)};
            click(QStringLiteral("C超级按钮_修改名称"));
            book[static_cast<std::size_t>(customer)].name = name;
            expectNoMessagesBut({"成功"}, did);
        } else if (what == 9 && customer >= 0 && customer != selected && book.size() > 1) {
            // Delete a customer page 1 does not show.
            choose(CustomerList, customer + 1);
            click(QStringLiteral("C超级按钮_删除用户"));
            book.erase(book.begin() + customer);
            if (selected > customer)
                --selected;
            expectNoMessagesBut({"删除用户", "成功"}, did);
        } else if (what == 10 && pick(4) == 0) {
            // The window closed and started again: page 1 starts on the total entry.
            m_window.reset();
            start();
            selected = -1;
            expectNoMessagesBut({}, did);
        } else if (what == 11 && customer >= 0) {
            // A script counts a slip for a customer through a book of its own; the window sees it
            // at its next look.
            Outcome<std::unique_ptr<BookStore>> other = openBookAt(bookPath());
            ASSERT_TRUE(other) << did;
            CustomerDesk desk(**other);
            desk.fillCustomerLists();
            Outcome<Board> loaded = desk.loadCustomerToBoard(customer + 1);
            ASSERT_TRUE(loaded) << did;
            loaded->ledger.addAmount(number, static_cast<double>(amount));
            const Text slip = gbk("脚本 " + std::to_string(step));
            ASSERT_TRUE(
                desk.saveBoardToCustomer(*loaded, BoardChange{JournalKind::Tally, slip, m_clock.time}))
                << did;
            Amounts delta{};
            delta[static_cast<std::size_t>(number - 1)] = amount;
            Customer& c = book[static_cast<std::size_t>(customer)];
            c.amounts[static_cast<std::size_t>(number - 1)] += amount;
            c.undoable.push_back(delta);
            m_window->findChild<ui::BookModel*>()->lookElsewhere();
            expectNoMessagesBut({}, did);
        } else if (what == 12 && customer >= 0
            && std::any_of(book[static_cast<std::size_t>(customer)].amounts.begin(),
                book[static_cast<std::size_t>(customer)].amounts.end(),
                [](std::int64_t a) { return a != 0; })) {
            // 清除数据 on page 3 for a customer who holds something: journaled, so undone like a tally.
            choose(CustomerList, customer + 1);
            click(QStringLiteral("C超级按钮_清除数据"));
            Customer& c = book[static_cast<std::size_t>(customer)];
            Amounts delta{};
            for (std::size_t i = 0; i < 49; ++i)
                delta[i] = -c.amounts[i];
            c.amounts = Amounts{};
            c.undoable.push_back(delta);
            expectNoMessagesBut({"清除数据", "成功"}, did);
        } else {
            continue;
        }
        ++done[static_cast<std::size_t>(what)];

        // After every step: the book holds what the model says, and page 1 shows it.
        const auto stored = storedBook();
        ASSERT_EQ(stored.size(), book.size()) << did;
        for (std::size_t i = 0; i < book.size(); ++i) {
            EXPECT_EQ(stored[i].first, book[i].name) << did;
            EXPECT_EQ(stored[i].second, book[i].amounts) << did << " " << book[i].name;
        }
        if (selected >= 0) {
            EXPECT_EQ(selectedTextOf(TallyList).toStdString(), book[static_cast<std::size_t>(selected)].name)
                << did;
            EXPECT_EQ(board(), book[static_cast<std::size_t>(selected)].amounts) << did;
        }
        if (step % 10 == 0 && selected >= 0) {
            choose(CustomerList, selected + 1);
            EXPECT_EQ(gridAmounts(), book[static_cast<std::size_t>(selected)].amounts) << did;
            // 结算 settles his own figures: his stakes less 40 times what he has on 18.
            const Amounts& his = book[static_cast<std::size_t>(selected)].amounts;
            std::int64_t stakes = 0;
            for (const std::int64_t each : his)
                stakes += each;
            type(QStringLiteral("C编辑框_结算赔率"), QStringLiteral("40"));
            type(QStringLiteral("C编辑框_开奖号码"), QStringLiteral("18"));
            click(QStringLiteral("C超级按钮_结算"));
            EXPECT_EQ(control<QTableWidget>(QStringLiteral("C高级表格"))->item(0, 2)->text().toStdString(),
                std::to_string(stakes - 40 * his[17]))
                << did;
        }
        if (HasFailure())
            return;
    }
    // The evening went through every kind of step, not only the easy ones.
    for (std::size_t kind = 0; kind < done.size(); ++kind)
        EXPECT_GE(done[kind], Steps / 80) << "kind " << kind;
}

} // namespace
} // namespace lorvane::test
