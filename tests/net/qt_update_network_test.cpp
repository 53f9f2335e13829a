#include "network_fixture.h"
#include "support/temp_folder.h"

#include <QElapsedTimer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <filesystem>

namespace lorvane {
namespace {

using test::HttpsServer;
using test::Response;
using test::spinUntil;
using test::TempFolder;
using test::trustingNetwork;

QByteArray patternBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i * 31 % 251));
    return bytes;
}

std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The system's own TLS: Windows' Schannel, where the system's authorities and revocation lists are
// the ones Windows keeps; OpenSSL elsewhere. Nothing else is built in.
TEST(QtUpdateNetworkTest, speaksTlsThroughTheSystemsOwnLibrary)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(QSslSocket::activeBackend(), QStringLiteral("schannel"));
#else
    EXPECT_EQ(QSslSocket::activeBackend(), QStringLiteral("openssl"));
#endif
    EXPECT_TRUE(QSslSocket::supportsSsl());
}

TEST(QtUpdateNetworkTest, getReturnsTheBodyAndAsksForNoCompression)
{
    if (test::underWine())
        GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    HttpsServer server;
    server.route("/soft/tlwinup.txt", {"200 OK", "20991231 a@b@"});
    const auto network = trustingNetwork();
    EXPECT_EQ(network->get(server.baseText() + "/soft/tlwinup.txt", 1000), "20991231 a@b@");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].head.toLower().contains("\r\naccept-encoding: identity\r\n"))
        << server.requests[0].head.toStdString();
}

TEST(QtUpdateNetworkTest, getRefusesABodyPastItsLimitAndErrorStatuses)
{
    if (test::underWine())
        GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    HttpsServer server;
    server.route("/big", {"200 OK", QByteArray(5000, 'x')});
    server.route("/gone", {"500 Internal Server Error", "oops"});
    const auto network = trustingNetwork();
    EXPECT_EQ(network->get(server.baseText() + "/big", 5000), std::string(5000, 'x'));
    EXPECT_FALSE(network->get(server.baseText() + "/big", 4999));
    EXPECT_FALSE(network->get(server.baseText() + "/missing", 5000));
    EXPECT_FALSE(network->get(server.baseText() + "/gone", 5000));
}

TEST(QtUpdateNetworkTest, speaksOnlyHttps)
{
    HttpsServer plain(HttpsServer::Identity::PlainHttp);
    plain.route("/soft/tlwinup.txt", {"200 OK", "20991231 a@"});
    HttpsServer server;
    const auto network = trustingNetwork();
    const std::string port = std::to_string(server.port());
    for (const std::string& url : {plain.baseText() + "/soft/tlwinup.txt", "ftp://127.0.0.1:" + port + "/x",
             "https://user:pw@127.0.0.1:" + port + "/x", "127.0.0.1:" + port + "/x",
             std::string("https:///x")})
        EXPECT_FALSE(network->get(url, 1000)) << url;
    EXPECT_EQ(plain.connections, 0);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(QtUpdateNetworkTest, certificateMustBeTrustedAndForThisHost)
{
    if (test::underWine())
        GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    HttpsServer trusted(HttpsServer::Identity::Loopback);
    HttpsServer otherHost(HttpsServer::Identity::OtherHost);
    HttpsServer stranger(HttpsServer::Identity::Stranger);
    for (HttpsServer* server : {&trusted, &otherHost, &stranger})
        server->route("/soft/tlwinup.txt", {"200 OK", "20991231 a@"});

    const auto network = trustingNetwork();
    EXPECT_TRUE(network->get(trusted.baseText() + "/soft/tlwinup.txt", 1000));
    EXPECT_FALSE(network->get(otherHost.baseText() + "/soft/tlwinup.txt", 1000));
    EXPECT_FALSE(network->get(stranger.baseText() + "/soft/tlwinup.txt", 1000));
    EXPECT_TRUE(otherHost.requests.isEmpty());
    EXPECT_TRUE(stranger.requests.isEmpty());

    // The test authority is what makes the first one pass: without it, nothing does.
    net::QtUpdateNetwork untrusting(test::testLimits());
    EXPECT_FALSE(untrusting.get(trusted.baseText() + "/soft/tlwinup.txt", 1000));
}

TEST(QtUpdateNetworkTest, redirectsStayWithTheSameServer)
{
    if (test::underWine())
        GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    HttpsServer server;
    HttpsServer elsewhere;
    HttpsServer plain(HttpsServer::Identity::PlainHttp);
    const QByteArray info = "/soft/tlwinup.txt";
    for (HttpsServer* s : {&server, &elsewhere, &plain})
        s->route(info, {"200 OK", "20991231 a@"});
    const auto redirect = [](const QString& to) {
        return Response{"302 Found", "", {{"Location", to.toUtf8()}}};
    };
    server.route("/same", redirect(QStringLiteral("/soft/tlwinup.txt")));
    server.route("/absolute", redirect(server.base() + "/soft/tlwinup.txt"));
    server.route("/toHttp", redirect(plain.base() + "/soft/tlwinup.txt"));
    server.route("/toHttpSamePort",
        redirect(QStringLiteral("http://127.0.0.1:%1/soft/tlwinup.txt").arg(server.port())));
    server.route("/elsewhere", redirect(elsewhere.base() + "/soft/tlwinup.txt"));
    server.route("/loop", redirect(QStringLiteral("/loop")));

    const auto network = trustingNetwork();
    EXPECT_EQ(network->get(server.baseText() + "/same", 1000), "20991231 a@");
    EXPECT_EQ(network->get(server.baseText() + "/absolute", 1000), "20991231 a@");
    EXPECT_FALSE(network->get(server.baseText() + "/toHttp", 1000));
    EXPECT_FALSE(network->get(server.baseText() + "/toHttpSamePort", 1000));
    EXPECT_FALSE(network->get(server.baseText() + "/elsewhere", 1000));
    EXPECT_FALSE(network->get(server.baseText() + "/loop", 1000));
    EXPECT_EQ(plain.connections, 0);
    EXPECT_EQ(elsewhere.connections, 0);
}

TEST(QtUpdateNetworkTest, stallingServersMeetTheDeadline)
{
    if (test::underWine())
        GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    HttpsServer server;
    Response quiet{"200 OK", QByteArray(1000, 'q')};
    quiet.sendOnly = 10;
    server.route("/quiet", quiet);
    // Never idle for long, so only the overall deadline can stop it: about three seconds in all.
    Response drip{"200 OK", QByteArray(30, 'd')};
    drip.parts = 30;
    drip.pauseMs = 100;
    server.route("/drip", drip);
    HttpsServer silent(HttpsServer::Identity::SilentTcp);

    const auto network = trustingNetwork();
    const std::string silentUrl = "https://127.0.0.1:" + std::to_string(silent.port()) + "/soft/tlwinup.txt";
    for (const std::string& url : {server.baseText() + "/quiet", server.baseText() + "/drip", silentUrl}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(network->get(url, 100'000)) << url;
        // Far below the inactivity timeout of twenty seconds: the deadline ended it.
        EXPECT_LT(clock.elapsed(), 2500) << url;
    }
    EXPECT_EQ(silent.connections, 1);
}

// Records what a download reports.
struct DownloadLog {
    std::vector<std::pair<DownloadEvent, double>> events;
    bool ended() const { return !events.empty() && events.back().first == DownloadEvent::Ended; }
    bool succeeded() const { return ended() && events.back().second == DownloadSucceeded; }
    DownloadEventHandler handler()
    {
        return [this](DownloadEvent event, double value) { events.emplace_back(event, value); };
    }
};

class QtDownloadTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (test::underWine())
            GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    }

    std::string target() const { return folder.file("Voktolm.exe.tmp"); }
    std::string url(const char* path) const { return server.baseText() + path; }
    void download(const char* path)
    {
        network->startDownload(url(path), target(), log.handler());
        ASSERT_TRUE(spinUntil([&] { return log.ended(); }));
    }

    TempFolder folder;
    HttpsServer server;
    std::unique_ptr<net::QtUpdateNetwork> network = trustingNetwork();
    DownloadLog log;
    const QByteArray release = patternBytes(200'000);
};

TEST_F(QtDownloadTest, wholeFileAnnouncedWrittenAndEnded)
{
    Response slow{"200 OK", release};
    slow.parts = 8;
    slow.pauseMs = 40;
    server.route("/down/Voktolm.exe", slow);
    network->startDownload(url("/down/Voktolm.exe"), target(), log.handler());
    // The download runs in the background: the call has returned, nothing has arrived yet.
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(network->bytesReceived(), 0);

    std::set<std::int64_t> seen;
    ASSERT_TRUE(spinUntil([&] {
        seen.insert(network->bytesReceived());
        return log.ended();
    }));
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], std::make_pair(DownloadEvent::TotalLength, 200'000.0));
    EXPECT_EQ(log.events[1], std::make_pair(DownloadEvent::Ended, DownloadSucceeded));
    EXPECT_EQ(network->bytesReceived(), 200'000);
    EXPECT_EQ(test::readBytes(target()), text(release));
    // Progress was visible on the way, not only at the end.
    EXPECT_GE(
        std::count_if(seen.begin(), seen.end(), [](std::int64_t n) { return n > 0 && n < 200'000; }), 2);
}

TEST_F(QtDownloadTest, failuresEndWithoutSuccess)
{
    Response truncated{"200 OK", release};
    truncated.announcedLength = release.size() + 100;
    server.route("/truncated", truncated);
    Response unannounced{"200 OK", release};
    unannounced.withoutLength = true;
    server.route("/unannounced", unannounced);
    Response stalled{"200 OK", release};
    stalled.sendOnly = 1000;
    server.route("/stalled", stalled);
    HttpsServer plain(HttpsServer::Identity::PlainHttp);
    plain.route("/down/Voktolm.exe", {"200 OK", release});
    server.route("/toHttp", {"302 Found", "", {{"Location", plain.base().toUtf8() + "/down/Voktolm.exe"}}});

    for (const char* path : {"/truncated", "/unannounced", "/stalled", "/toHttp", "/missing"}) {
        log.events.clear();
        std::filesystem::remove(target());
        download(path);
        EXPECT_FALSE(log.succeeded()) << path;
        EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                      [](const auto& e) { return e.first == DownloadEvent::Ended; }),
            1)
            << path;
    }
    EXPECT_EQ(plain.connections, 0);
}

TEST_F(QtDownloadTest, neverKeepsMoreThanAnnounced)
{
    Response more{"200 OK", release + "appended by someone"};
    more.announcedLength = release.size();
    server.route("/down/Voktolm.exe", more);
    download("/down/Voktolm.exe");
    EXPECT_EQ(network->bytesReceived(), release.size());
    EXPECT_EQ(test::readBytes(target()).size(), static_cast<std::size_t>(release.size()));
}

TEST_F(QtDownloadTest, untrustedServerGetsNothingWritten)
{
    for (const auto identity : {HttpsServer::Identity::Stranger, HttpsServer::Identity::OtherHost}) {
        HttpsServer bad(identity);
        bad.route("/down/Voktolm.exe", {"200 OK", release});
        log.events.clear();
        std::filesystem::remove(target());
        network->startDownload(bad.baseText() + "/down/Voktolm.exe", target(), log.handler());
        ASSERT_TRUE(spinUntil([&] { return log.ended(); }));
        EXPECT_FALSE(log.succeeded());
        EXPECT_EQ(network->bytesReceived(), 0);
        EXPECT_TRUE(bad.requests.isEmpty());
    }
}

TEST_F(QtDownloadTest, anExistingFileIsNeverWrittenThrough)
{
    server.route("/down/Voktolm.exe", {"200 OK", release});
    const std::string victim = folder.file("victim");
    test::writeBytes(victim, "keep me");
    std::filesystem::create_symlink(victim, target());
    download("/down/Voktolm.exe");
    EXPECT_FALSE(log.succeeded());
    EXPECT_EQ(test::readBytes(victim), "keep me");
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(QtDownloadTest, cancelledDownloadSaysNothingMore)
{
    Response slow{"200 OK", release};
    slow.parts = 20;
    slow.pauseMs = 50;
    server.route("/down/Voktolm.exe", slow);
    network->startDownload(url("/down/Voktolm.exe"), target(), log.handler());
    ASSERT_TRUE(spinUntil([&] { return network->bytesReceived() > 0; }));
    network->cancelDownload();
    test::settle(300);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].first, DownloadEvent::TotalLength);
}

} // namespace
} // namespace lorvane
