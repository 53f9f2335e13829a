// The connection breaks as the window's tally is committed, the book's answer lost: the window
// says what the book found when it asked by the entry's token, and a slip found stored is not
// counted again by the next 统计. The window reaches the book through a proxy that listens in a
// socket folder of its own (地址 is that folder, reached without TLS as every socket folder is),
// forwards to the test server and drops the connection around COMMIT.

#include "window_fixture.h"

#include "customers/server_book.h"
#include "support/commit_dropping_proxy.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <sstream>

namespace lorvane::test {
namespace {

class LostCommitTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!testServer())
            GTEST_SKIP() << NoTestServer;
        if (testServer()->find("host=/") == std::string::npos)
            GTEST_SKIP() << "the proxy stands before the test server's Unix socket";
        m_database = std::make_unique<TestDatabase>();
        {
            ServerBook book;
            ASSERT_TRUE(book.open(m_database->conninfo()).ok());
            ASSERT_TRUE(book.insertCustomer(gbk("阿强")).ok());
            ASSERT_TRUE(book.insertCustomer(gbk("小明")).ok());
        }
        std::map<std::string, std::string> info;
        std::istringstream pairs(m_database->conninfo());
        for (std::string pair; pairs >> pair;) {
            const std::size_t equals = pair.find('=');
            info[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        m_proxy = std::make_unique<CommitDroppingProxy>(
            serverSocketPath(*testServer()), m_proxyFolder.path(), 5432);
        SettingsStore settings = settingsFile();
        for (const auto& [key, value] :
            std::vector<std::pair<std::string, std::string>>{{"地址", m_proxyFolder.path()}, {"端口", "5432"},
                {"库名", info["dbname"]}, {"用户", info["user"]}})
            ASSERT_TRUE(settings.writeSetting(gbk("数据库"), gbk(key), gbk(value)).ok());
        start();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        m_proxy.reset();
    }

    // Chooses the customer on page 1 by name: a new book also holds the default customer.
    void chooseByName(const QString& name)
    {
        const QList<QListWidgetItem*> found
            = control<QListWidget>(TallyList)->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        chooseCustomer(control<QListWidget>(TallyList)->row(found.first()));
    }

    // 统计, and the wait for the book's answer: the store runs beside the window.
    void tally(const QString& slip)
    {
        type(SlipBox, slip);
        click(TallyButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(TallyButton)->isEnabled(); }, 30000));
    }

    // Every message the window showed, one a line.
    std::string shown() const
    {
        std::string all;
        for (const RecordedMessage& message : m_prompter.messages)
            all += gbkToUtf8(message.title) + "：" + gbkToUtf8(message.text) + "\n";
        return all;
    }

    // What the book holds, as another program reads it.
    std::vector<JournalEntry> journal(const std::string& name) const
    {
        ServerBook book;
        EXPECT_TRUE(book.open(m_database->conninfo()).ok());
        return book.journal(gbk(name)).value();
    }
    std::map<int, std::string> stored(const std::string& name) const
    {
        ServerBook book;
        EXPECT_TRUE(book.open(m_database->conninfo()).ok());
        std::map<int, std::string> amounts;
        const std::optional<CustomerRecord> row = book.loadCustomer(gbk(name)).value();
        for (int n = 1; row && n <= 49; ++n) {
            if (!row->amounts[static_cast<std::size_t>(n - 1)].empty())
                amounts[n] = row->amounts[static_cast<std::size_t>(n - 1)];
        }
        return amounts;
    }

    std::unique_ptr<TestDatabase> m_database;
    TempFolder m_proxyFolder;
    std::unique_ptr<CommitDroppingProxy> m_proxy;
};

// Stored although the answer was lost: the window says so and takes the tally as stored; the same
// slip sent again is known as counted, and cancelled there, the book holds it once.
TEST_F(LostCommitTest, ATallyStoredDespiteTheLostAnswerIsSaidAndNotCountedAgain)
{
    chooseByName(QStringLiteral("阿强"));
    m_proxy->arm(CommitDroppingProxy::Drop::AfterCommit);
    m_prompter.messages.clear();
    tally(QStringLiteral("01=10 02=20"));
    EXPECT_EQ(m_proxy->fired(), 1);
    EXPECT_NE(
        shown().find(
            "与客户数据库的连接在保存时中断；查询后确认：这次改动已经计入用户【阿强】，请不要再统计一次。"),
        std::string::npos)
        << shown();
    EXPECT_EQ(shown().find("没有保存"), std::string::npos) << shown();
    const std::map<int, std::string> counted{{1, "10"}, {2, "20"}};
    EXPECT_EQ(stored("阿强"), counted);
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QStringLiteral("10"));
    EXPECT_EQ(textOf(SlipBox), QString());

    m_prompter.messages.clear();
    m_prompter.chosen = {1};
    tally(QStringLiteral("01=10 02=20"));
    ASSERT_FALSE(m_prompter.messages.empty());
    EXPECT_EQ(m_prompter.messages[0].title, gbk("重复统计")) << shown();
    EXPECT_NE(shown().find("已经统计过"), std::string::npos) << shown();
    EXPECT_EQ(m_prompter.messages[0].choices, (TextList{gbk("再统计一次"), gbk("取消")}));
    EXPECT_EQ(journal("阿强").size(), 1u);
    EXPECT_EQ(stored("阿强"), counted);
    EXPECT_EQ(textOf(QStringLiteral("HMJE01")), QStringLiteral("10"));
}

// Not stored: the window says the change was not saved, the board and the book are as before, and
// the slip is counted, once, when sent again.
TEST_F(LostCommitTest, ATallyLostBeforeItsCommitIsSaidNotSaved)
{
    chooseByName(QStringLiteral("小明"));
    m_proxy->arm(CommitDroppingProxy::Drop::BeforeCommit);
    m_prompter.messages.clear();
    tally(QStringLiteral("03=7"));
    EXPECT_EQ(m_proxy->fired(), 1);
    EXPECT_NE(
        shown().find("与客户数据库的连接在保存时中断；查询后确认：这次改动没有保存。"), std::string::npos)
        << shown();
    EXPECT_EQ(shown().find("已经计入"), std::string::npos) << shown();
    EXPECT_TRUE(stored("小明").empty());
    EXPECT_TRUE(journal("小明").empty());
    EXPECT_EQ(textOf(QStringLiteral("HMJE03")), QString());

    m_prompter.messages.clear();
    tally(QStringLiteral("03=7"));
    EXPECT_EQ(shown().find("已经统计过"), std::string::npos) << shown();
    EXPECT_EQ(stored("小明"), (std::map<int, std::string>{{3, "7"}}));
    EXPECT_EQ(journal("小明").size(), 1u);
    EXPECT_EQ(textOf(QStringLiteral("HMJE03")), QStringLiteral("7"));
}

} // namespace
} // namespace lorvane::test
