// The whole update, from the check to the swap at exit, over the real network stack against the
// loopback server, with a publisher key made for the test. Only the start of the new program is
// observed instead of performed.

#include "net/help_document.h"
#include "network_fixture.h"
#include "support/fakes.h"
#include "support/release_signing.h"
#include "support/temp_folder.h"
#include "text/gbk.h"
#include "update/update_info.h"
#include "update/updater.h"
#include "update/window_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace lorvane {
namespace {

using test::HttpsServer;
using test::PublisherKey;
using test::readBytes;
using test::RecordingStarter;
using test::Response;
using test::ScriptedPrompter;
using test::spinUntil;
using test::TempFolder;
using test::writeBytes;

// The help page as page 6 shows it: the server's, or the built-in one when there is no server or it
// does not answer.
QString helpPageHtml(UpdateNetwork& network, const SettingsStore& settings)
{
    return net::decodeHelpPage(loadHelpPage(network, settings));
}

QByteArray releaseBytes()
{
    QByteArray bytes("\x7f"
                     "ELF",
        4);
    for (int i = 0; i < 150'000; ++i)
        bytes.append(static_cast<char>(i * 13 % 256));
    return bytes;
}

QByteArray bytesOf(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Members are public so that the table of tamperings below can arrange its variations.
class UpdateChannelTest : public testing::Test {
public:
    UpdateChannelTest()
    {
        EXPECT_TRUE(settings.writeSetting(test::gbk("升级"), test::gbk("服务器"), server->baseText()));
        EXPECT_TRUE(settings.writeSetting(test::gbk("升级"), test::gbk("公钥"), publisher.hex()));
        writeBytes(folder.file("Voktolm"), OldExe);
        server->route("/soft/tlwinup.txt", {"200 OK", "20991231 a@b@c@"});
        Response exe{"200 OK", release};
        exe.parts = 6;
        exe.pauseMs = 40;
        server->route("/down/Voktolm.exe", exe);
        server->route("/down/Voktolm.exe.sig",
            {"200 OK", bytesOf(publisher.signRelease("20991231", release.toStdString()))});
    }

    void SetUp() override
    {
        if (test::underWine())
            GTEST_SKIP() << test::NoLoopbackTlsUnderWine;
    }

    // 检测更新, 下载更新, the timer's ticks until the download's end closes the window, and the
    // shut-down.
    ReplaceOutcome runUpdate()
    {
        const CheckOutcome check = updater.checkForUpdate().value();
        if (!check.enableDownload
            || !updater
                    .downloadUpdate([&](const DownloadEventOutcome& o) { closed = closed || o.closeWindow; })
                    .started)
            return test::replaceOnExit(updater, prompter);
        EXPECT_TRUE(spinUntil([&] {
            percents.insert(updater.onProgressTimer().percent);
            return closed;
        }));
        percents.insert(updater.onProgressTimer().percent);
        return test::replaceOnExit(updater, prompter);
    }

    void expectUntouched()
    {
        EXPECT_EQ(folder.entryNames(), (std::set<std::string>{"Voktolm", "Voktolm.ini"}));
        EXPECT_EQ(readBytes(folder.file("Voktolm")), OldExe);
        EXPECT_TRUE(starter.started.empty());
    }

    const std::string OldExe = "the running program";
    const QByteArray release = releaseBytes();
    TempFolder folder;
    SettingsStore settings{settingsFilePath(folder.path())};
    PublisherKey publisher;
    std::unique_ptr<HttpsServer> server = std::make_unique<HttpsServer>();
    std::unique_ptr<HttpsServer> plain;
    std::unique_ptr<net::QtUpdateNetwork> network = test::trustingNetwork();
    RecordingStarter starter;
    ScriptedPrompter prompter;
    Updater updater{settings, *network, starter, {folder.path(), "Voktolm"}};
    bool closed = false;
    std::set<int> percents;
};

TEST_F(UpdateChannelTest, signedReleaseIsDetectedDownloadedAndInstalled)
{
    const ReplaceOutcome outcome = runUpdate();
    ASSERT_EQ(outcome.result, ReplaceResult::Started);
    EXPECT_TRUE(outcome.endProcess);
    const std::string installed = folder.file("Lorvane build 20991231");
    EXPECT_EQ(folder.entryNames(), (std::set<std::string>{"Voktolm.bak", "Lorvane build 20991231", "Voktolm.ini"}));
    EXPECT_EQ(readBytes(installed), release.toStdString());
    EXPECT_EQ(readBytes(folder.file("Voktolm.bak")), OldExe);
    EXPECT_NE(std::filesystem::status(installed).permissions() & std::filesystem::perms::owner_exec,
        std::filesystem::perms::none);
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].program, installed);
    EXPECT_TRUE(prompter.messages.empty());
    // The bar moved through the download and ended full.
    EXPECT_TRUE(percents.count(100));
    EXPECT_GE(std::count_if(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }), 1);
}

TEST_F(UpdateChannelTest, startupQuestionLeadsIntoTheDownload)
{
    prompter.answers = {MessageAnswer::Yes};
    const StartupOutcome outcome = test::checkAtStartup(updater, prompter, [&](const DownloadEventOutcome& o) { closed = closed || o.closeWindow; });
    ASSERT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.check.notes, (TextList{"a", "b", "c"}));
    EXPECT_TRUE(outcome.download.started);
    ASSERT_TRUE(spinUntil([&] { return closed; }));
    EXPECT_EQ(test::replaceOnExit(updater, prompter).result, ReplaceResult::Started);
}

TEST_F(UpdateChannelTest, equalOrOlderBuildIsNoUpdate)
{
    for (const char* info : {"20240210 a@", "20240101 a@"}) {
        server->route("/soft/tlwinup.txt", {"200 OK", info});
        EXPECT_FALSE(test::checkAtStartup(updater, prompter, {}).accepted);
        const CheckOutcome check = updater.checkForUpdate().value();
        EXPECT_EQ(check.latestVersion, Text(std::string(info, 8)));
        EXPECT_FALSE(check.enableDownload);
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(runUpdate().result, ReplaceResult::NothingWaiting);
    expectUntouched();
}

TEST_F(UpdateChannelTest, notesAreSplitAsPublished)
{
    server->route(
        "/soft/tlwinup.txt", {"200 OK", bytesOf(gbkText("20991231 修复统计@@新增帮助页@").bytes())});
    const CheckOutcome check = updater.checkForUpdate().value();
    EXPECT_EQ(check.latestVersion, "20991231");
    EXPECT_EQ(check.currentVersion, "20240210");
    EXPECT_EQ(check.notes, (TextList{gbkText("修复统计"), "", gbkText("新增帮助页")}));
    EXPECT_EQ(releaseNotesText(check.notes), gbkText("修复统计\r\n\r\n\r\n\r\n新增帮助页\r\n\r\n"));
}

struct Tampering {
    const char* name;
    std::function<void(UpdateChannelTest&)> arrange;
    bool downloads; // whether a download starts at all
};

class UpdateChannelTamperTest : public UpdateChannelTest, public testing::WithParamInterface<Tampering> { };

void PrintTo(const Tampering& t, std::ostream* os)
{
    *os << t.name;
}

void serveExe(UpdateChannelTest& t, Response response)
{
    t.server->route("/down/Voktolm.exe", std::move(response));
}

void serveSignature(UpdateChannelTest& t, const std::string& signature)
{
    t.server->route("/down/Voktolm.exe.sig", {"200 OK", bytesOf(signature)});
}

// The same content behind a certificate the client must refuse.
void replaceServer(UpdateChannelTest& t, HttpsServer::Identity identity)
{
    auto bad = std::make_unique<HttpsServer>(identity);
    bad->route("/soft/tlwinup.txt", {"200 OK", "20991231 a@b@c@"});
    bad->route("/down/Voktolm.exe", {"200 OK", t.release});
    bad->route("/down/Voktolm.exe.sig",
        {"200 OK", bytesOf(t.publisher.signRelease("20991231", t.release.toStdString()))});
    EXPECT_TRUE(t.settings.writeSetting(test::gbk("升级"), test::gbk("服务器"), bad->baseText()));
    t.server = std::move(bad);
}

const Tampering tamperings[] = {
    {"Truncated",
        [](UpdateChannelTest& t) {
            Response cut{"200 OK", t.release.left(t.release.size() - 1000)};
            cut.announcedLength = t.release.size();
            serveExe(t, cut);
        },
        true},
    {"ExtraBytes",
        [](UpdateChannelTest& t) {
            serveExe(t, {"200 OK", t.release + "appended"});
        },
        true},
    {"WrongSignature", [](UpdateChannelTest& t) { serveSignature(t, std::string(64, 'w')); }, true},
    {"MissingSignature",
        [](UpdateChannelTest& t) {
            t.server->route("/down/Voktolm.exe.sig", {"404 Not Found", "no signature"});
        },
        true},
    {"ShortSignature",
        [](UpdateChannelTest& t) {
            serveSignature(t, t.publisher.signRelease("20991231", t.release.toStdString()).substr(0, 63));
        },
        true},
    {"ForeignKeySignature",
        [](UpdateChannelTest& t) {
            serveSignature(t, PublisherKey().signRelease("20991231", t.release.toStdString()));
        },
        true},
    {"SignatureForAnotherBuild",
        [](UpdateChannelTest& t) {
            serveSignature(t, t.publisher.signRelease("20991230", t.release.toStdString()));
        },
        true},
    {"UntrustedCertificate", [](UpdateChannelTest& t) { replaceServer(t, HttpsServer::Identity::Stranger); },
        false},
    {"WrongHostCertificate", [](UpdateChannelTest& t) { replaceServer(t, HttpsServer::Identity::OtherHost); },
        false},
    {"RedirectToHttp",
        [](UpdateChannelTest& t) {
            // The plain server has the genuine release: only the refused redirect keeps it out.
            t.plain = std::make_unique<HttpsServer>(HttpsServer::Identity::PlainHttp);
            t.plain->route("/down/Voktolm.exe", {"200 OK", t.release});
            serveExe(t, {"302 Found", "", {{"Location", t.plain->base().toUtf8() + "/down/Voktolm.exe"}}});
        },
        true},
    {"StallingServer",
        [](UpdateChannelTest& t) {
            Response stall{"200 OK", t.release};
            stall.sendOnly = t.release.size() / 2;
            serveExe(t, stall);
        },
        true},
    {"VersionTextIsAPath",
        [](UpdateChannelTest& t) {
            t.server->route("/soft/tlwinup.txt", {"200 OK", "../../x1 a@b@"});
        },
        false},
};

TEST_P(UpdateChannelTamperTest, leavesEverythingInPlace)
{
    const Tampering& t = GetParam();
    // A download target left by an earlier run goes too.
    writeBytes(folder.file("Voktolm.exe.tmp"), "stale");
    t.arrange(*this);
    const ReplaceOutcome outcome = runUpdate();
    EXPECT_EQ(outcome.result, t.downloads ? ReplaceResult::Refused : ReplaceResult::NothingWaiting);
    EXPECT_FALSE(outcome.endProcess);
    expectUntouched();
    EXPECT_EQ(prompter.messages.size(), t.downloads ? 1u : 0u);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(folder.path()).parent_path().parent_path() / "x1"));
    if (plain) {
        EXPECT_EQ(plain->connections, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Update, UpdateChannelTamperTest, testing::ValuesIn(tamperings),
    [](const testing::TestParamInfo<Tampering>& info) { return std::string(info.param.name); });

TEST_F(UpdateChannelTest, existingBackupDoesNotCostTheRunningExecutable)
{
    writeBytes(folder.file("Voktolm.bak"), "the previous backup");
    const ReplaceOutcome outcome = runUpdate();
    EXPECT_EQ(outcome.result, ReplaceResult::Started);
    EXPECT_EQ(readBytes(folder.file("Voktolm")), OldExe);
    EXPECT_EQ(readBytes(folder.file("Voktolm.bak")), "the previous backup");
    EXPECT_EQ(readBytes(folder.file("Lorvane build 20991231")), release.toStdString());
    EXPECT_EQ(starter.started.size(), 1u);
}

TEST_F(UpdateChannelTest, helpPageFromTheServerOrBuiltIn)
{
    server->route("/soft/Help_Tolm.html",
        {"200 OK",
            bytesOf(
                gbkText("<html><head><meta charset=\"gbk\"></head><body>服务器帮助</body></html>").bytes())});
    EXPECT_TRUE(helpPageHtml(*network, settings).contains(QStringLiteral("服务器帮助")));

    server->route("/soft/Help_Tolm.html",
        {"200 OK", bytesOf(gbkText("<html><body>没有声明编码</body></html>").bytes())});
    EXPECT_TRUE(helpPageHtml(*network, settings).contains(QStringLiteral("没有声明编码")));

    server->route("/soft/Help_Tolm.html", {"200 OK", QStringLiteral("<p>UTF-8 帮助</p>").toUtf8()});
    EXPECT_TRUE(helpPageHtml(*network, settings).contains(QStringLiteral("UTF-8 帮助")));

    // Unreachable, then no server at all: the program's own page.
    server.reset();
    const QString builtIn = helpPageHtml(*network, settings);
    EXPECT_TRUE(builtIn.contains(QStringLiteral("格式二：“号码=金额”")));
    EXPECT_TRUE(settings.writeSetting(test::gbk("升级"), test::gbk("服务器"), ""));
    EXPECT_EQ(helpPageHtml(*network, settings), builtIn);
}

} // namespace
} // namespace lorvane
