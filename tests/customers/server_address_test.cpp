#include "customers/customer_notices.h"
#include "customers/open_book.h"
#include "customers/pq.h"
#include "customers/server_address.h"
#include "customers/server_book.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/test_server.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace lorvane {
namespace {

using test::gbk;
using test::reportTexts;

TEST(ServerAddressTest, EveryHostReachedOverANetworkIsChecked)
{
    struct Case {
        const char* name;
        const char* address;
        const char* sslmode; // what the connection asks for; "" none
        const char* lowered; // the explicit sslmode warned about; "" none
    } cases[] = {
        {"ASocketFolderAlone", "host=/run/pg port=5432 dbname=book", "", ""},
        {"SocketFolders", "host=/run/a,/run/b", "", ""},
        // libpq takes one sslmode for every host: a socket first must not leave the next host plain.
        {"ASocketFolderThenAHost", "host=/nonexistent,localhost", "verify-full", ""},
        {"AHostThenASocketFolder", "host=db.example,/run/pg", "verify-full", ""},
        {"AnEmptyEntryIsLibpqsDefaultHost", "host=/run/pg,", "verify-full", ""},
        {"AnAddressOfItsOwn", "host=/run/pg hostaddr=10.0.0.5", "verify-full", ""},
        {"NoHostAtAll", "dbname=book", "verify-full", ""},
        {"AUriWithoutSslmode", "postgresql://clerk@db.example/book", "verify-full", ""},
        {"AUriHostList", "postgresql://clerk@%2Frun%2Fpg,db.example:5433/book", "verify-full", ""},
        {"AUriHostInTheQuery", "postgresql:///book?host=/run/pg,localhost", "verify-full", ""},
        {"AUriThatLowersIt", "postgresql://db.example/book?sslmode=prefer", "prefer", "prefer"},
        {"TheJdbcForm", "postgresql://db.example/book?ssl=true", "require", "require"},
        {"ALoweredSocket", "postgresql:///book?host=/run/pg&sslmode=disable", "disable", ""},
        {"AUriThatAsksTheSame", "postgres://db.example/book?sslmode=verify-full", "verify-full", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadAddress read = readServerAddress(c.address);
        ASSERT_TRUE(read.address) << read.fault;
        const HeldAddress held = holdAddress(*read.address);
        const ReadAddress again = readServerAddress(held.conninfo);
        ASSERT_TRUE(again.address) << again.fault;
        EXPECT_EQ(again.address->value("sslmode").value_or(""), c.sslmode) << held.conninfo;
        EXPECT_EQ(held.lowered.value_or(""), c.lowered);
        // Never given up only after the system's minutes, and a silent link is found.
        EXPECT_EQ(again.address->value("connect_timeout"), std::to_string(ConnectTimeoutSeconds));
        EXPECT_EQ(again.address->value("keepalives"), "1");
    }
    // The window's settings: a host list with a socket folder first is checked too.
    const std::string settings = serverConnInfo(BookServerSettings{gbk("/nonexistent,localhost"), gbk("5433"),
        gbk("book"), gbk("clerk"), gbk("/etc/ca.pem")});
    const ReadAddress read = readServerAddress(settings);
    ASSERT_TRUE(read.address);
    EXPECT_EQ(read.address->value("sslmode"), "verify-full") << settings;
    EXPECT_EQ(read.address->value("sslrootcert"), "/etc/ca.pem") << settings;
    // An explicit timeout of its own stays; 0, "for ever", does not.
    EXPECT_EQ(readServerAddress(holdAddress(*readServerAddress("host=/a connect_timeout=2").address).conninfo)
                  .address->value("connect_timeout"),
        "2");
    EXPECT_EQ(readServerAddress(holdAddress(*readServerAddress("host=/a connect_timeout=0").address).conninfo)
                  .address->value("connect_timeout"),
        std::to_string(ConnectTimeoutSeconds));
}

// The wait for an answer is the program's own: an address may say it (answer_timeout, whole
// seconds), libpq never sees the keyword, and anything but a number of seconds counts as not
// saying.
TEST(ServerAddressTest, TheAnswerDeadlineIsTheProgramsOwnKeyword)
{
    using std::chrono::seconds;
    const struct {
        const char* address;
        std::chrono::milliseconds answer;
    } cases[] = {
        {"host=/a", seconds(AnswerTimeoutSeconds)},
        {"host=/a answer_timeout=2", seconds(2)},
        {"postgresql://clerk@db.example/book?answer_timeout=30&connect_timeout=3", seconds(30)},
        {"host=/a answer_timeout=0", seconds(AnswerTimeoutSeconds)},
        {"host=/a answer_timeout=-5", seconds(AnswerTimeoutSeconds)},
        {"host=/a answer_timeout=1.5", seconds(AnswerTimeoutSeconds)},
        {"host=/a answer_timeout=9999999999", seconds(AnswerTimeoutSeconds)},
        {"host=/a answer_timeout=''", seconds(AnswerTimeoutSeconds)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const ReadAddress read = readServerAddress(c.address);
        ASSERT_TRUE(read.address) << read.fault;
        const HeldAddress held = holdAddress(*read.address);
        EXPECT_EQ(held.answerTimeout, c.answer);
        EXPECT_EQ(held.conninfo.find("answer_timeout"), std::string::npos) << held.conninfo;
    }
}

TEST(ServerAddressTest, AUriIsReadAsLibpqReadsIt)
{
    const ReadAddress read
        = readServerAddress("postgresql://cl%65rk:pa%3Ass@[::1]:5433,db.example/my%20book?application_name=x&port=7");
    ASSERT_TRUE(read.address) << read.fault;
    const ServerAddress& address = *read.address;
    EXPECT_EQ(address.value("user"), "clerk");
    EXPECT_EQ(address.value("password"), "pa:ss");
    EXPECT_EQ(address.value("host"), "::1,db.example");
    EXPECT_EQ(address.value("port"), "7") << "the query comes after the host part";
    EXPECT_EQ(address.value("dbname"), "my book");
    EXPECT_EQ(address.value("application_name"), "x");
    EXPECT_EQ(address.description(), "postgresql://clerk@::1,db.example:7/my book");
    // Quotes and backslashes stay inside their value when written for libpq.
    ServerAddress tricky;
    tricky.set("user", "a' password='x\\");
    EXPECT_EQ(tricky.conninfo(), "user='a\\' password=\\'x\\\\'");
    EXPECT_EQ(readServerAddress(tricky.conninfo()).address->value("user"), "a' password='x\\");
}

// Texts libpq cannot read: libpq's own message would quote them, password and all.
TEST(ServerAddressTest, AnAddressThatCannotBeReadIsNeverPrinted)
{
    const char* unreadable[] = {
        "postgresql://clerk:s3cr3t%zz@db.example/book",
        "postgresql://clerk:s3cr3t%4@db.example/book",
        "postgresql://clerk:s3cr3t%00x@db.example/book",
        "postgresql://clerk:s3cr3t@[::1/book",
        "postgresql://clerk:s3cr3t@[]/book",
        "postgresql://clerk:s3cr3t@[::1]x/book",
        "postgresql://clerk:s3cr3t@db.example,/book",
        "postgresql://clerk:s3cr3t@db.example/book?sslmode",
        "postgresql://clerk:s3cr3t@db.example/book?a=b=c",
        "postgresql://clerk@db.example/book?password=s3cr3t%G1",
        "host=db.example password='s3cr3t",
        "host=db.example password s3cr3t",
    };
    for (const char* text : unreadable) {
        SCOPED_TRACE(text);
        const ReadAddress read = readServerAddress(text);
        EXPECT_FALSE(read.address);
        EXPECT_FALSE(read.fault.empty());
        EXPECT_EQ(read.fault.find("s3cr3t"), std::string::npos);
        EXPECT_EQ(pq::describeServer(text).find("s3cr3t"), std::string::npos);

        // A script names a server by a URI; a "key=value" text would be a file's name to it.
        if (isServerUri(text)) {
            const auto opened = openBookAt(text);
            EXPECT_FALSE(opened.ok());
            EXPECT_TRUE(opened.has(notices::BookCannotOpen)) << reportTexts(opened);
            EXPECT_EQ(reportTexts(opened).find("s3cr3t"), std::string::npos) << reportTexts(opened);
            EXPECT_EQ(reportTexts(opened).find("db.example"), std::string::npos) << "the text is not shown";
        }
        ServerBook book;
        const Status direct = book.open(text);
        EXPECT_TRUE(direct.has(notices::BookCannotOpen)) << reportTexts(direct);
        EXPECT_EQ(reportTexts(direct).find("s3cr3t"), std::string::npos) << reportTexts(direct);
        const auto later = book.listNames();
        EXPECT_TRUE(later.has(notices::BookUnusable)) << reportTexts(later);
        EXPECT_EQ(reportTexts(later).find("s3cr3t"), std::string::npos);
    }
}

#ifndef _WIN32

// A server on the loopback that only takes the connection: it says no to TLS (as a plain proxy or
// a server without TLS does) and notes whether the client then went on without it, or says
// nothing at all.
class LoopbackServer {
public:
    enum class Mode { RefusesTls, Silent };

    explicit LoopbackServer(Mode mode)
        : m_mode(mode)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_socket, 8) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback socket");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        m_thread.join();
        for (const int client : m_clients)
            ::close(client);
        ::close(m_socket);
    }

    int port() const { return m_port; }
    int connections() const { return m_connections; }
    // Whether a client sent its start-up message in plain text after TLS was refused.
    bool plainStartup() const { return m_plainStartup; }

private:
    bool readable(int fd, int ms)
    {
        pollfd wait{fd, POLLIN, 0};
        return ::poll(&wait, 1, ms) > 0;
    }

    void serve()
    {
        while (!m_stop) {
            if (!readable(m_socket, 50))
                continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            ++m_connections;
            m_clients.push_back(client);
            if (m_mode == Mode::RefusesTls)
                refuseTls(client);
        }
    }

    void refuseTls(int client)
    {
        // The requests for TLS or GSS encryption are 8 bytes: a length of 8 and a code.
        while (readable(client, 3000)) {
            unsigned char request[8];
            const ssize_t got = ::recv(client, request, sizeof request, MSG_WAITALL);
            if (got <= 0)
                return;
            const bool encryption = got == 8 && request[3] == 8 && request[4] == 0x04 && request[5] == 0xd2
                && request[6] == 0x16 && (request[7] == 0x2f || request[7] == 0x30);
            if (!encryption) {
                m_plainStartup = true;
                return;
            }
            const char no = 'N';
            if (::send(client, &no, 1, MSG_NOSIGNAL) != 1)
                return;
        }
    }

    Mode m_mode;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_plainStartup{false};
    std::vector<int> m_clients;
};

// Run on a thread of its own, so that a hang fails the test instead of holding it.
template <class Open> Status endsWithin(Open open)
{
    auto running = std::async(std::launch::async, open);
    if (running.wait_for(std::chrono::seconds(90)) != std::future_status::ready) {
        ADD_FAILURE() << "still connecting after 90 s";
        std::abort();
    }
    return running.get();
}

TEST(ServerAddressTest, AHostListNeverFallsBackToPlainText)
{
    LoopbackServer server(LoopbackServer::Mode::RefusesTls);
    const std::string port = std::to_string(server.port());
    const BookServerSettings settings{gbk("/nonexistent,127.0.0.1"), gbk(port.c_str()), gbk("book"), gbk("clerk"), Text()};
    const Status opened = endsWithin([&] {
        ServerBook book;
        return book.open(serverConnInfo(settings));
    });
    EXPECT_TRUE(opened.has(notices::BookCannotOpen)) << reportTexts(opened);
    EXPECT_GE(server.connections(), 1) << "the host of the list was tried";
    EXPECT_FALSE(server.plainStartup()) << "the program went on without TLS";

    // A script's URI, with the socket folder first, is held to the same.
    const Status uri = endsWithin([&] {
        const auto opened = openBookAt("postgresql://clerk@%2Fnonexistent,127.0.0.1:" + port + "/book");
        return opened ? Status(Done{}) : Status::failed(opened.reports());
    });
    EXPECT_TRUE(uri.has(notices::BookCannotOpen)) << reportTexts(uri);
    EXPECT_FALSE(server.plainStartup()) << "the program went on without TLS";
}

TEST(ServerAddressTest, ASilentServerBecomesANotice)
{
    LoopbackServer server(LoopbackServer::Mode::Silent);
    const std::string port = std::to_string(server.port());
    // The window's settings, and a script's URI that names no timeout of its own.
    const BookServerSettings settings{gbk("127.0.0.1"), gbk(port.c_str()), gbk("book"), gbk("clerk"), Text()};
    const Status fromSettings = endsWithin([&] {
        ServerBook book;
        return book.open(serverConnInfo(settings));
    });
    EXPECT_TRUE(fromSettings.has(notices::BookCannotOpen)) << reportTexts(fromSettings);
    const Status fromUri = endsWithin([&] {
        const auto opened = openBookAt("postgresql://clerk:s3cr3t@127.0.0.1:" + port + "/book?connect_timeout=0");
        return opened ? Status(Done{}) : Status::failed(opened.reports());
    });
    EXPECT_TRUE(fromUri.has(notices::BookCannotOpen)) << reportTexts(fromUri);
    EXPECT_EQ(reportTexts(fromUri).find("s3cr3t"), std::string::npos);
    EXPECT_GE(server.connections(), 2);
}

#endif

} // namespace
} // namespace lorvane
