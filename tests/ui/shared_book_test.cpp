// Two windows on one book, as two clerks' computers sharing it: what one stores shows in the
// other within a few seconds, and both counting slips for the same customer lose nothing.

#include "window_fixture.h"

#include "customers/open_book.h"
#include "customers/server_book.h"
#include "customers/file_book.h"
#include "support/test_server.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <map>
#include <sstream>

namespace lorvane::test {
namespace {

const QString ElsewhereLabel = QStringLiteral("A标签_别处改动");

// Longer than the window's look at the book, shorter than any wait a clerk would notice.
constexpr int FewSeconds = 3 * ui::MainWindow::ElsewhereLookMs;

enum class BookKind { Embedded, Server };

// Both windows on the embedded file beside them, or both on a fresh database of the test server
// that the settings file's section 数据库 names, as two clerks' computers would.
class SharedBookTest : public WindowTest, public testing::WithParamInterface<BookKind> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (GetParam() == BookKind::Server) {
            if (!testServer())
                GTEST_SKIP() << NoTestServer;
            m_database = std::make_unique<TestDatabase>();
            SettingsStore settings = settingsFile();
            for (const auto& [key, value] : serverSettings())
                ASSERT_TRUE(settings.writeSetting(gbk("数据库"), gbk(key), value).ok());
        }
        {
            const std::unique_ptr<BookStore> book = openedBook();
            ASSERT_TRUE(book);
            ASSERT_TRUE(book->insertCustomer(gbk("阿强")).ok());
            ASSERT_TRUE(book->insertCustomer(gbk("小明")).ok());
        }
        start();
        inOther([this] { start(); });
    }

    // 地址, 端口, 库名, 用户 and, for a server reached over TLS, 证书 of the test database, read from
    // the server's conninfo.
    std::vector<std::pair<std::string, std::string>> serverSettings() const
    {
        std::map<std::string, std::string> info;
        std::istringstream pairs(m_database->conninfo());
        for (std::string pair; pairs >> pair;) {
            const std::size_t equals = pair.find('=');
            info[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        return {{"地址", info["host"]}, {"端口", info["port"]}, {"库名", info["dbname"]}, {"用户", info["user"]},
            {"证书", info["sslrootcert"]}};
    }

    // The book both windows use, opened as a third program would open it.
    std::unique_ptr<BookStore> openedBook() const
    {
        if (GetParam() == BookKind::Embedded) {
            auto file = std::make_unique<FileBook>();
            EXPECT_TRUE(file->openAt(bookPath()).ok());
            return file;
        }
        auto server = std::make_unique<ServerBook>();
        EXPECT_TRUE(server->open(m_database->conninfo()).ok());
        return server;
    }

    // The customer's stored amounts that are not empty.
    std::map<int, std::string> storedAmounts(const std::string& name) const
    {
        const std::unique_ptr<BookStore> book = openedBook();
        std::map<int, std::string> amounts;
        const Outcome<std::optional<CustomerRecord>> row = book->loadCustomer(gbk(name));
        EXPECT_TRUE(row.ok() && *row);
        if (!row.ok() || !*row)
            return amounts;
        for (int n = 1; n <= 49; ++n) {
            if (!(*row)->amounts[static_cast<std::size_t>(n - 1)].empty())
                amounts[n] = (*row)->amounts[static_cast<std::size_t>(n - 1)];
        }
        return amounts;
    }

    void TearDown() override
    {
        m_other.reset();
        WindowTest::TearDown();
    }

    // Chooses the customer on page 1 by name: a new book also holds the default customer.
    void choose(const QString& name)
    {
        const QList<QListWidgetItem*> found
            = control<QListWidget>(TallyList)->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        chooseCustomer(control<QListWidget>(TallyList)->row(found.first()));
    }

    // Runs `step` with the other clerk's window as the one the fixture drives.
    template <class Step> void inOther(Step&& step)
    {
        std::swap(m_window, m_other);
        step();
        std::swap(m_window, m_other);
    }

    void tally(const QString& slip)
    {
        type(SlipBox, slip);
        click(TallyButton);
    }

    QString entry(int number) const
    {
        return textOf(QStringLiteral("HMJE%1").arg(number, 2, 10, QLatin1Char('0')));
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<ui::MainWindow> m_other;
};

TEST_P(SharedBookTest, WhatOneWindowStoresShowsInTheOther)
{
    // The other window looks at the total slip and at page 3's total entry.
    inOther([this] { showPageOf(control<QTableWidget>(QStringLiteral("C高级表格"))); });

    choose(QStringLiteral("阿强"));
    tally(QStringLiteral("01=10 02=20"));
    EXPECT_EQ(storedAmounts("阿强"), (std::map<int, std::string>{{1, "10"}, {2, "20"}}));

    inOther([this] {
        // The board on ★总单★ was not touched, so it follows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry(1) == QStringLiteral("10"); }, FewSeconds));
        EXPECT_EQ(entry(2), QStringLiteral("20"));
        auto* grid = control<QTableWidget>(QStringLiteral("C高级表格"));
        // Page 3's total entry: the total row, then number 01.
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("30"));
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("10"));
    });

    // A customer added elsewhere appears in the lists; the selection stays on its entry.
    ASSERT_TRUE(openedBook()->insertCustomer(gbk("新来的")).ok());
    inOther([this] {
        auto* list = control<QListWidget>(TallyList);
        const int before = list->count();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == before + 1; }, FewSeconds));
        EXPECT_EQ(list->item(before)->text(), QStringLiteral("新来的"));
        EXPECT_EQ(list->currentRow(), 0);
    });
}

TEST_P(SharedBookTest, BothWindowsCountingOneCustomerLoseNothing)
{
    choose(QStringLiteral("阿强"));
    inOther([this] { choose(QStringLiteral("阿强")); });

    tally(QStringLiteral("01=10"));
    // The other window counts on the board it loaded before: its save adds to what is stored.
    inOther([this] {
        tally(QStringLiteral("03=7"));
        EXPECT_EQ(entry(1), QStringLiteral("10"));
        EXPECT_EQ(entry(3), QStringLiteral("7"));
        EXPECT_EQ(textOf(QStringLiteral("A标签_总金额")), QStringLiteral("17"));
    });
    EXPECT_EQ(storedAmounts("阿强"), (std::map<int, std::string>{{1, "10"}, {3, "7"}}));

    // A board being changed by hand is never overwritten: it says the book changed, and its save
    // adds the hand's change to what the book holds.
    type(QStringLiteral("HMJE05"), QStringLiteral("5"));
    inOther([this] { tally(QStringLiteral("04=4")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !textOf(ElsewhereLabel).isEmpty(); }, FewSeconds));
    EXPECT_NE(control<QLabel>(ElsewhereLabel)->toolTip().indexOf(QStringLiteral("阿强")), -1);
    EXPECT_EQ(entry(4), QString());
    EXPECT_EQ(entry(5), QStringLiteral("5"));
    tally(QStringLiteral("06=6"));
    EXPECT_EQ(storedAmounts("阿强"),
        (std::map<int, std::string>{{1, "10"}, {3, "7"}, {4, "4"}, {5, "5"}, {6, "6"}}));
    EXPECT_EQ(entry(4), QStringLiteral("4"));
    EXPECT_EQ(textOf(ElsewhereLabel), QString());
}

// Two clerks add the same name before either window has looked at the book again: the book
// decides under its lock, so the name is added once and the second clerk is told it is taken.
TEST_P(SharedBookTest, OneNameAddedInBothWindowsAtOnceIsAddedOnce)
{
    const QString name = QStringLiteral("wang5");
    m_input.answers = {gbk("wang5")};
    click(QStringLiteral("C超级按钮_添加用户"));
    EXPECT_TRUE(m_prompter.messages.empty());
    inOther([&] {
        // Its lists have not heard of the other's customer yet.
        EXPECT_TRUE(control<QListWidget>(QStringLiteral("C列表框_用户"))->findItems(name, Qt::MatchExactly).isEmpty());
        m_input.answers = {gbk("wang5")};
        click(QStringLiteral("C超级按钮_添加用户"));
    });
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("用户名称重复"));
    const TextList names = openedBook()->listNames().value();
    EXPECT_EQ(std::count(names.begin(), names.end(), gbk("wang5")), 1);

    // Renaming another customer to it in the window that has not seen it is refused the same way.
    m_prompter.messages.clear();
    inOther([&] {
        const QList<QListWidgetItem*> found
            = control<QListWidget>(QStringLiteral("C列表框_用户"))->findItems(QStringLiteral("小明"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        WindowTest::choose(QStringLiteral("C列表框_用户"), control<QListWidget>(QStringLiteral("C列表框_用户"))->row(found.first()));
        m_input.answers = {gbk("wang5")};
        click(QStringLiteral("C超级按钮_修改名称"));
    });
    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].title, gbk("用户名称重复"));
    const TextList after = openedBook()->listNames().value();
    EXPECT_EQ(std::count(after.begin(), after.end(), gbk("wang5")), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), gbk("小明")), 1);
}

INSTANTIATE_TEST_SUITE_P(Book, SharedBookTest, testing::Values(BookKind::Embedded, BookKind::Server),
    [](const testing::TestParamInfo<BookKind>& info) {
        return info.param == BookKind::Embedded ? "Embedded" : "Server";
    });

} // namespace
} // namespace lorvane::test
