/*
 * Drives the updater through its whole course: check the server's text, download the newer build,
 * and on exit verify it, swap it in and start it. A scripted network serves bodies from a table
 * and plays download events on command, a starter records what would be launched, and a prompter
 * records the messages shown. The files are real, in a temporary folder, so the tests can compare
 * the exact directory listing afterwards. The order matters: a download is refused until a check
 * has found a newer build, and replacement does nothing until a download has ended. The last test
 * covers the help page, which uses the same server setting.
 */
#include "platform/build_number.h"
#include "platform/process.h"
#include "support/fakes.h"
#include "support/release_signing.h"
#include "support/temp_folder.h"
#include "tally/taught_words.h"
#include "text/gbk.h"
#include "update/help_source.h"
#include "update/update_info.h"
#include "update/update_notices.h"
#include "update/updater.h"
#include "update/window_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>


namespace lorvane {
namespace {

using test::gbk;
using test::PublisherKey;
using test::readBytes;
using test::RecordingStarter;
using test::ScriptedPrompter;
using test::TempFolder;
using test::writeBytes;

// The name the update installs: an executable's name on this system.
const std::string Installed = std::string("Lorvane build 20991231").append(ExecutableSuffix);

// Answers GETs from a table and plays downloads on command, as the download facility would.
class ScriptedNetwork : public UpdateNetwork {
public:
    // The URL is noted before the lookup, so failed requests are counted too. A body longer than
    // maxBytes is answered like a missing one, while one of exactly maxBytes is served.
    std::optional<std::string> get(const std::string& url, std::size_t maxBytes) override
    {
        gets.push_back(url);
        const auto it = bodies.find(url);
        if (it == bodies.end() || it->second.size() > maxBytes)
            return std::nullopt;
        return it->second;
    }

    // Nothing is written here. The handler is kept until a test calls announce() or deliver(),
    // which lets the test act in the middle of a download.
    void startDownload(
        const std::string& url, const std::string& filePath, DownloadEventHandler handler) override
    {
        downloads.push_back({url, filePath});
        m_handler = std::move(handler);
    }

    std::int64_t bytesReceived() const override { return received; }
    void cancelDownload() override { ++cancels; }

    // The file written, its length announced (when given), and the end reported.
    void deliver(const std::string& bytes, double announced, bool succeeded)
    {
        // Needs a started download, because both the path and the handler come from it. The file
        // and the byte count are in place before any event is sent, so that a handler reacting to
        // the end finds the finished state.
        writeBytes(downloads.back().path, bytes);
        received = static_cast<std::int64_t>(bytes.size());
        // Zero or less sends no length event, which is how a server that announces no length is
        // played.
        if (announced > 0)
            m_handler(DownloadEvent::TotalLength, announced);
        m_handler(DownloadEvent::Ended, succeeded ? DownloadSucceeded : DownloadFailed);
    }
    void announce(double length) { m_handler(DownloadEvent::TotalLength, length); }

    struct Download {
        std::string url;
        std::string path;
    };
    std::map<std::string, std::string> bodies; // a URL missing here fails
    std::vector<std::string> gets;
    std::vector<Download> downloads;
    std::int64_t received = 0;
    int cancels = 0;

private:
    DownloadEventHandler m_handler;
};

const std::string Base = "https://update.test";
// Built from Base, which therefore has to stay defined above: globals of one source file are
// initialised in the order they are written.
const std::string InfoUrl = Base + "/soft/tlwinup.txt";
const std::string ExeUrl = Base + "/down/Voktolm.exe";
const std::string SigUrl = Base + "/down/Voktolm.exe.sig";

// The bytes follow from the index alone, so a second call gives an identical release, which the
// foreign key case relies on. As 7 is odd, any 256 bytes in a row hold each byte value once, zeros
// and line ends included; index 37, for example, gives 259 % 256 = 3.
std::string releaseBytes()
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(static_cast<char>(i * 7 % 256));
    return bytes;
}

// Members are public so that the tables of cases below can arrange their variations.
class UpdaterTest : public testing::Test {
public:
    // Runs after the members are constructed, so the updater exists before its server and key are
    // written. The tests therefore rely on settings being read when they are used, and can change
    // them at any point.
    void SetUp() override
    {
        setSetting("服务器", Base);
        setSetting("公钥", publisher.hex());
        writeBytes(folder.file("Voktolm"), OldExe);
        network.bodies[InfoUrl] = gbk("20991231 修复@新增@");
        network.bodies[SigUrl] = publisher.signRelease("20991231", NewExe);
    }

    // Section and key are converted to GBK, but the value is stored as passed, so a value outside
    // ASCII would have to be converted by the caller.
    void setSetting(std::string_view key, const std::string& value)
    {
        EXPECT_TRUE(settings.writeSetting(gbk("升级"), gbk(key), value));
    }

    // Check, download and the facility's report of the download's end.
    void download(const std::string& bytes, double announced, bool succeeded = true)
    {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // a delivered download.
        ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
        ASSERT_TRUE(updater.downloadUpdate({}).started);
        network.deliver(bytes, announced, succeeded);
    }

    // No update offered at start-up or on the page: only the running build is known, and nothing
    // can be downloaded.
    void expectNothingOffered()
    {
        // Makes two checks, one as at start-up and one as on the page, so with a usable server
        // each call adds two requests to network.gets.
        EXPECT_FALSE(test::checkAtStartup(updater, prompter, {}).accepted);
        const CheckOutcome check = updater.checkForUpdate().value();
        EXPECT_EQ(check.latestVersion, "");
        EXPECT_EQ(check.currentVersion, "20240210");
        EXPECT_TRUE(check.notes.empty());
        EXPECT_FALSE(check.enableDownload);
        EXPECT_FALSE(updater.downloadUpdate({}).started);
    }

    // Nothing moved, the download target gone, nothing started.
    void expectUntouched()
    {
        // Comparing the full listing also rules out a leftover download or backup. The settings
        // file is there because SetUp wrote it.
        EXPECT_EQ(folder.entryNames(), (std::set<std::string>{"Voktolm", "Voktolm.ini"}));
        EXPECT_EQ(readBytes(folder.file("Voktolm")), OldExe);
        EXPECT_TRUE(starter.started.empty());
    }

    const std::string OldExe = "the running program";
    const std::string NewExe = releaseBytes();
    // From here on the declaration order counts: settings needs the folder's path, and the updater
    // is given the settings, network and starter, so it comes last. Being last it is also
    // destroyed first, while the objects it was given still exist.
    TempFolder folder;
    SettingsStore settings{settingsFilePath(folder.path())};
    ScriptedNetwork network;
    RecordingStarter starter;
    ScriptedPrompter prompter;
    PublisherKey publisher;
    Updater updater{settings, network, starter, {folder.path(), "Voktolm"}};
};

TEST_F(UpdaterTest, withoutServerNothingIsFetchedOrShown)
{
    // No address, plain http and a missing scheme are treated alike: the setting is unusable, so
    // no request goes out.
    for (const char* setting : {"", "http://update.test", "update.test"}) {
        SCOPED_TRACE(setting);
        setSetting("服务器", setting);
        network.gets.clear();
        expectNothingOffered();
        EXPECT_TRUE(network.gets.empty()) << setting;
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(network.downloads.empty());
}

TEST_F(UpdaterTest, buildNumberComesFromOneSource)
{
    // Other tests here spell out 20240210 as the running build and pick older and newer numbers
    // around it, so they have to change together with this constant.
    EXPECT_EQ(BuildNumber, "20240210");
}

TEST_F(UpdaterTest, equalOrOlderBuildOffersNothing)
{
    // An equal, a slightly older and a much older build. Unlike a malformed answer, these are well
    // formed, so the page still shows the server's number and notes while the download stays
    // disabled.
    for (const char* body : {"20240210 a@", "20240209 a@", "19990101 a@"}) {
        network.bodies[InfoUrl] = body;
        EXPECT_FALSE(test::checkAtStartup(updater, prompter, {}).accepted);
        const CheckOutcome check = updater.checkForUpdate().value();
        EXPECT_EQ(check.latestVersion, Text(std::string(body, 8)));
        EXPECT_EQ(check.notes, TextList{"a"});
        EXPECT_FALSE(check.enableDownload);
        EXPECT_FALSE(updater.downloadUpdate({}).started);
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(network.downloads.empty());
}

TEST_F(UpdaterTest, newerBuildShowsNumberAndNotes)
{
    const CheckOutcome check = updater.checkForUpdate().value();
    EXPECT_EQ(check.latestVersion, "20991231");
    EXPECT_EQ(check.currentVersion, "20240210");
    EXPECT_EQ(check.notes, (TextList{gbk("修复"), gbk("新增")}));
    EXPECT_TRUE(check.enableDownload);
    // One check costs one request; the signature is not fetched until a download is started.
    EXPECT_EQ(network.gets, std::vector<std::string>{InfoUrl});
}

TEST_F(UpdaterTest, failedOrMalformedAnswerLeavesFieldsEmptyButTheBuildNumber)
{
    // No answer at all, a path, plain text, and a body one byte over the size limit must all look
    // the same to the user.
    for (const std::optional<std::string>& body : {std::optional<std::string>(),
             std::optional<std::string>("../../x1 a@b@"), std::optional<std::string>("garbage"),
             std::optional<std::string>(std::string(MaxUpdateInfoBytes + 1, '2'))}) {
        if (body)
            network.bodies[InfoUrl] = *body;
        else
            network.bodies.erase(InfoUrl);
        // The label is cut to 20 characters because the last body is as long as the size limit
        // allows plus one.
        SCOPED_TRACE(body ? body->substr(0, 20) : "no answer");
        expectNothingOffered();
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(network.downloads.empty());
    // Four bodies with two checks each make eight requests, none of them for a signature.
    EXPECT_EQ(network.gets, std::vector<std::string>(8, InfoUrl));
}

TEST_F(UpdaterTest, startupAsksAndOnNoLeavesThePageAlone)
{
    prompter.answers = {MessageAnswer::No};
    const StartupOutcome outcome = test::checkAtStartup(updater, prompter, {});
    EXPECT_FALSE(outcome.accepted);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(prompter.messages[0].title, gbk("升级"));
    EXPECT_EQ(prompter.messages[0].text, gbk("检测到新版本，是否更新？"));
    EXPECT_EQ(prompter.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(network.downloads.empty());
    // 检测更新 still works afterwards.
    EXPECT_TRUE(updater.checkForUpdate()->enableDownload);
}

TEST_F(UpdaterTest, startupYesChecksAndDownloads)
{
    prompter.answers = {MessageAnswer::Yes};
    std::vector<DownloadEventOutcome> heard;
    // Each event passed to the updater reaches this callback as an outcome, which is how the
    // window would learn when to stop its timer and close.
    const StartupOutcome outcome
        = test::checkAtStartup(updater, prompter, [&](const DownloadEventOutcome& o) { heard.push_back(o); });
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.check.latestVersion, "20991231");
    EXPECT_TRUE(outcome.check.enableDownload);
    EXPECT_TRUE(outcome.download.started);
    // The text is fetched once to decide whether to ask and once more after the yes, for the check
    // shown on the page. The signature is requested last, when the download starts.
    EXPECT_EQ(network.gets, (std::vector<std::string>{InfoUrl, InfoUrl, SigUrl}));
    ASSERT_EQ(network.downloads.size(), 1u);
    EXPECT_EQ(network.downloads[0].url, ExeUrl);
    EXPECT_EQ(network.downloads[0].path, folder.file("Voktolm.exe.tmp"));

    network.announce(3000);
    network.received = 1500;
    EXPECT_EQ(updater.onProgressTimer().caption, "50%");
    network.deliver(NewExe, 3000, true);
    // Three events: the length announced above, the length deliver() announces again, and the end.
    // Only the end asks for the timer to stop and the window to close.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[0].closeWindow);
    EXPECT_TRUE(heard[2].stopTimer);
    EXPECT_TRUE(heard[2].closeWindow);
}

TEST_F(UpdaterTest, progressRoundsHalvesUpAndIsZeroWithoutLength)
{
    EXPECT_EQ(updater.onProgressTimer().caption, "0%");
    ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
    ASSERT_TRUE(updater.downloadUpdate({}).started);
    network.received = 100;
    // 100 bytes have arrived but no length is known yet, so the percentage stays 0 instead of
    // dividing by zero.
    EXPECT_EQ(updater.onProgressTimer().percent, 0);
    network.announce(200);
    // With a total of 200, 1 byte is 0.5% and shows as 1, and 113 bytes are 56.5% and show as 57,
    // where rounding halves to even would give 0 and 56. 500 bytes would be 250%, so the result is
    // capped at 100.
    const struct {
        std::int64_t received;
        int percent;
    } cases[] = {{0, 0}, {1, 1}, {113, 57}, {199, 100}, {200, 100}, {500, 100}};
    for (const auto& c : cases) {
        network.received = c.received;
        const ProgressOutcome progress = updater.onProgressTimer();
        EXPECT_EQ(progress.percent, c.percent) << c.received;
        EXPECT_EQ(progress.caption, integerToText(c.percent) + "%");
    }
}

TEST_F(UpdaterTest, otherEventKindsAreIgnored)
{
    ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
    ASSERT_TRUE(updater.downloadUpdate({}).started);
    // The value 123 must not be taken for a length: with 50 bytes received, the progress below
    // would then read 41% instead of 0.
    const DownloadEventOutcome outcome = updater.onDownloadEvent(static_cast<DownloadEvent>(2), 123);
    EXPECT_FALSE(outcome.closeWindow);
    EXPECT_FALSE(outcome.stopTimer);
    network.received = 50;
    EXPECT_EQ(updater.onProgressTimer().percent, 0);
}

TEST_F(UpdaterTest, goodDownloadIsSwappedInAndStarted)
{
    // A leftover under the download's own name plus ".bak"; the listing below shows that a
    // successful update clears it away.
    writeBytes(folder.file("Voktolm.exe.bak"), "an old backup");
    download(NewExe, 3000);
    const ReplaceOutcome outcome = test::replaceOnExit(updater, prompter);
    EXPECT_EQ(outcome.result, ReplaceResult::Started);
    EXPECT_TRUE(outcome.endProcess);
    const std::string installed = folder.file(Installed);
    EXPECT_EQ(outcome.installedPath, installed);

    // The running executable has become the backup, the release carries its build number in its
    // name, and the temporary download is gone.
    EXPECT_EQ(folder.entryNames(), (std::set<std::string>{"Voktolm.bak", Installed, "Voktolm.ini"}));
    EXPECT_EQ(readBytes(folder.file("Voktolm.bak")), OldExe);
    EXPECT_EQ(readBytes(installed), NewExe);
    EXPECT_TRUE(test::startableByItsReaders(installed));

    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0].program, installed);
    EXPECT_EQ(starter.started[0].workingDir, folder.path());
    EXPECT_TRUE(prompter.messages.empty());
}

// One way a download can go wrong, with the notice it must lead to. The served length plus
// announcedDelta is what the server claims, so content and claimed length can be falsified
// separately.
struct TamperCase {
    const char* name;
    std::function<void(ScriptedNetwork&, UpdaterTest&)> arrange; // before the download
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    std::string (*bytes)(const std::string& release);
    double announcedDelta; // added to the length of the served bytes
    bool succeeded;
    std::string_view noticeText;
};

std::string same(const std::string& release)
{
    return release;
}

// The parameter comes in through WithParamInterface because UpdaterTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class UpdaterTamperTest : public UpdaterTest, public testing::WithParamInterface<TamperCase> { };

void PrintTo(const TamperCase& c, std::ostream* os)
{
    *os << c.name;
}

// The release has 3000 bytes. "Truncated" serves 2999 and claims 3000, so the length check fails;
// with 2999 claimed the length fits and the signature has to catch it. "MoreThanAnnounced" serves
// 3002 and claims 3000. "NoLengthAnnounced" arrives at 3000 - 3000 = 0, for which deliver() sends
// no length event.
const TamperCase tamperCases[] = {
    {"Truncated", {}, [](const std::string& r) { return r.substr(0, r.size() - 1); }, 1, true,
        notices::UpdateDownloadFailed.text},
    {"TruncatedAndAnnouncedShort", {}, [](const std::string& r) { return r.substr(0, r.size() - 1); }, 0,
        true, notices::UpdateNotAuthentic.text},
    {"ExtraBytes", {}, [](const std::string& r) { return r + "MZ"; }, 0, true,
        notices::UpdateNotAuthentic.text},
    {"MoreThanAnnounced", {}, [](const std::string& r) { return r + "MZ"; }, -2, true,
        notices::UpdateDownloadFailed.text},
    {"FlippedByte", {},
        [](const std::string& r) {
            std::string b = r;
            b[100] ^= 0x20;
            return b;
        },
        0, true, notices::UpdateNotAuthentic.text},
    {"DownloadFailed", {}, same, 0, false, notices::UpdateDownloadFailed.text},
    {"NoLengthAnnounced", {}, same, -3000, true, notices::UpdateDownloadFailed.text},
    {"WrongSignature", [](ScriptedNetwork& n, UpdaterTest&) { n.bodies[SigUrl] = std::string(64, 'x'); },
        same, 0, true, notices::UpdateNotAuthentic.text},
    {"MissingSignature", [](ScriptedNetwork& n, UpdaterTest&) { n.bodies.erase(SigUrl); }, same, 0, true,
        notices::UpdateNotAuthentic.text},
    {"ShortSignature", [](ScriptedNetwork& n, UpdaterTest&) { n.bodies[SigUrl].pop_back(); }, same, 0, true,
        notices::UpdateNotAuthentic.text},
    {"LongSignature", [](ScriptedNetwork& n, UpdaterTest&) { n.bodies[SigUrl].push_back('\0'); }, same, 0,
        true, notices::UpdateNotAuthentic.text},
    {"ForeignKeySignature",
        [](ScriptedNetwork& n, UpdaterTest&) {
            // A fresh key pair signs exactly the bytes being served, so the signature is well
            // formed and wrong solely because of who made it.
            n.bodies[SigUrl] = PublisherKey().signRelease("20991231", releaseBytes());
        },
        same, 0, true, notices::UpdateNotAuthentic.text},
    {"SignatureForAnotherBuild",
        [](ScriptedNetwork& n, UpdaterTest& t) {
            n.bodies[SigUrl] = t.publisher.signRelease("20991230", t.NewExe);
        },
        same, 0, true, notices::UpdateNotAuthentic.text},
    {"NoPublicKey", [](ScriptedNetwork&, UpdaterTest& t) { t.setSetting("公钥", ""); }, same, 0, true,
        notices::UpdateKeyMissing.text},
    {"MalformedPublicKey", [](ScriptedNetwork&, UpdaterTest& t) { t.setSetting("公钥", "abc"); }, same, 0,
        true, notices::UpdateKeyMissing.text},
};

TEST_P(UpdaterTamperTest, isDeletedAndNothingMoves)
{
    const TamperCase& c = GetParam();
    // Rows without an arrangement hold an empty std::function, and calling one throws. The change
    // has to come before download(), which is when the signature is requested.
    if (c.arrange)
        c.arrange(network, *this);
    const std::string served = c.bytes(NewExe);
    download(served, static_cast<double>(served.size()) + c.announcedDelta, c.succeeded);

    // The refusal comes at exit, not when the download ends, so the notice and the deletion are
    // both looked for after this call.
    const ReplaceOutcome outcome = test::replaceOnExit(updater, prompter);
    EXPECT_EQ(outcome.result, ReplaceResult::Refused);
    EXPECT_FALSE(outcome.endProcess);
    expectUntouched();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, gbk("升级"));
    EXPECT_EQ(prompter.messages[0].text, gbk(c.noticeText));
}

INSTANTIATE_TEST_SUITE_P(Update, UpdaterTamperTest, testing::ValuesIn(tamperCases),
    [](const testing::TestParamInfo<TamperCase>& info) { return std::string(info.param.name); });

TEST_F(UpdaterTest, closingDuringDownloadCancelsAndDeletesThePartialFile)
{
    ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
    ASSERT_TRUE(updater.downloadUpdate({}).started);
    network.announce(3000);
    // The partial file is given the complete release on purpose: without a reported end even
    // perfect content must not be installed.
    writeBytes(folder.file("Voktolm.exe.tmp"), NewExe);
    const ReplaceOutcome outcome = test::replaceOnExit(updater, prompter);
    EXPECT_EQ(outcome.result, ReplaceResult::NothingWaiting);
    EXPECT_EQ(network.cancels, 1);
    expectUntouched();
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(UpdaterTest, staleDownloadTargetIsNeverInstalled)
{
    // Left by an earlier run, even when it is a perfectly good release.
    writeBytes(folder.file("Voktolm.exe.tmp"), NewExe);
    // No download was started in this run, so the file is removed without being verified and
    // without a message.
    EXPECT_EQ(test::replaceOnExit(updater, prompter).result, ReplaceResult::NothingWaiting);
    expectUntouched();

    // And a new download starts from an empty target.
    writeBytes(folder.file("Voktolm.exe.tmp"), "stale");
    ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
    ASSERT_TRUE(updater.downloadUpdate({}).started);
    // The scripted network writes nothing when a download starts, so the file can only be gone
    // because the updater deleted it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("Voktolm.exe.tmp")));
}

TEST_F(UpdaterTest, downloadNeedsANewerBuildShownByTheLastCheck)
{
    EXPECT_FALSE(updater.downloadUpdate({}).started);
    ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
    // The server changed its mind between the check and the click: the button may still be
    // enabled, but there is nothing newer to fetch.
    network.bodies[InfoUrl] = "../../x1 a@";
    // The failed check also withdraws the build found by the one before it; otherwise the next
    // line would start a download from outdated information.
    EXPECT_FALSE(updater.checkForUpdate()->enableDownload);
    EXPECT_FALSE(updater.downloadUpdate({}).started);
    EXPECT_TRUE(network.downloads.empty());

    network.bodies[InfoUrl] = "20991231 a@";
    ASSERT_TRUE(updater.checkForUpdate()->enableDownload);
    EXPECT_TRUE(updater.downloadUpdate({}).started);
    // A second start while the first download is still running is refused, so there is a single
    // target file and a single handler.
    EXPECT_FALSE(updater.downloadUpdate({}).started);
    EXPECT_EQ(network.downloads.size(), 1u);
}

TEST_F(UpdaterTest, existingBackupKeepsTheRunningExecutableUnderItsName)
{
    // The backup name is taken, so the running executable cannot be moved there. The update goes
    // ahead all the same, because the release is installed under a different name and does not
    // need the old one out of the way.
    writeBytes(folder.file("Voktolm.bak"), "backup of an earlier update");
    download(NewExe, 3000);
    const ReplaceOutcome outcome = test::replaceOnExit(updater, prompter);
    EXPECT_EQ(outcome.result, ReplaceResult::Started);
    EXPECT_EQ(readBytes(folder.file("Voktolm")), OldExe);
    EXPECT_EQ(readBytes(folder.file("Voktolm.bak")), "backup of an earlier update");
    EXPECT_EQ(readBytes(folder.file(Installed)), NewExe);
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder.file("Voktolm.exe.tmp")));
}

TEST_F(UpdaterTest, runningUpdatedBuildWithItsOwnBackupLeftOver)
{
    // The program was itself installed by an update, and that update's backup is still there.
    const std::string running = "Lorvane build 20240210";
    writeBytes(folder.file(running), OldExe);
    writeBytes(folder.file(running + ".bak"), "older still");
    std::filesystem::remove(folder.file("Voktolm"));
    // A second updater sharing the fixture's network and settings. The network keeps the handler
    // of the latest download, so the delivery below reaches this one.
    Updater updated(settings, network, starter, {folder.path(), running});
    ASSERT_TRUE(updated.checkForUpdate()->enableDownload);
    ASSERT_TRUE(updated.downloadUpdate({}).started);
    network.deliver(NewExe, 3000, true);

    EXPECT_EQ(test::replaceOnExit(updated, prompter).result, ReplaceResult::Started);
    EXPECT_EQ(readBytes(folder.file(running)), OldExe);
    EXPECT_EQ(readBytes(folder.file(running + ".bak")), "older still");
    EXPECT_EQ(readBytes(folder.file(Installed)), NewExe);
}

TEST_F(UpdaterTest, failedStartPutsTheOldExecutableBack)
{
    starter.succeed = false;
    download(NewExe, 3000);
    const ReplaceOutcome outcome = test::replaceOnExit(updater, prompter);
    EXPECT_EQ(outcome.result, ReplaceResult::NotInstalled);
    EXPECT_FALSE(outcome.endProcess);
    // The start was attempted, and its failure is what triggers the rollback. The record is then
    // cleared because expectUntouched() requires that nothing was started.
    EXPECT_EQ(starter.started.size(), 1u);
    starter.started.clear();
    expectUntouched();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, gbk(notices::UpdateNotInstalled.text));
}

TEST_F(UpdaterTest, failedInstallPutsTheOldExecutableBack)
{
    // Something already holds the installed name; it is neither replaced nor started.
    std::filesystem::create_directory(folder.file(Installed));
    download(NewExe, 3000);
    EXPECT_EQ(test::replaceOnExit(updater, prompter).result, ReplaceResult::NotInstalled);
    // The directory in the way survives, the running executable has its own name again, and
    // neither a backup nor the temporary download remains.
    EXPECT_EQ(folder.entryNames(), (std::set<std::string>{"Voktolm", "Voktolm.ini", Installed}));
    EXPECT_EQ(readBytes(folder.file("Voktolm")), OldExe);
    EXPECT_TRUE(starter.started.empty());
}

TEST_F(UpdaterTest, serverTextNeverBecomesAPath)
{
    // Only eight digits ever reach a file name; anything else is no update at all.
    for (const char* body : {"../../x1 a@", "..\\..\\x a@", "2099/231 a@", "20991231/../../x a@"}) {
        network.bodies[InfoUrl] = body;
        const CheckOutcome check = updater.checkForUpdate().value();
        // This branch is for the last body: its first eight bytes are digits and the "/" after
        // them is skipped as the separator, so it is a valid answer whose path ends up as note
        // text.
        if (check.enableDownload) {
            EXPECT_EQ(check.latestVersion, "20991231");
            continue;
        }
        EXPECT_FALSE(updater.downloadUpdate({}).started) << body;
    }
    // The server still gives the last body of the loop, so this installs from a text containing
    // "../../" and shows that the file name is built from the digits alone.
    download(NewExe, 3000);
    EXPECT_EQ(test::replaceOnExit(updater, prompter).result, ReplaceResult::Started);
    EXPECT_EQ(starter.started.at(0).program, folder.file(Installed));
}

TEST_F(UpdaterTest, readingTheUpdateSettingsWritesNothing)
{
    // A folder without even a settings file: looking up the server and the key must not create
    // one, and neither may the replacement step on exit.
    const TempFolder empty;
    const SettingsStore fresh(settingsFilePath(empty.path()));
    Updater idle(fresh, network, starter, {empty.path(), "Voktolm"});
    EXPECT_EQ(idle.checkForUpdate()->latestVersion, "");
    EXPECT_EQ(test::replaceOnExit(idle, prompter).result, ReplaceResult::NothingWaiting);
    EXPECT_EQ(empty.entryCount(), 0);
}

TEST_F(UpdaterTest, helpPageFromTheServerOrBuiltIn)
{
    const std::string helpUrl = Base + "/soft/Help_Tolm.html";
    network.bodies[helpUrl] = "<html>server help</html>";
    HelpPageSource page = loadHelpPage(network, settings);
    EXPECT_FALSE(page.builtIn);
    EXPECT_EQ(page.html, "<html>server help</html>");

    network.bodies.erase(helpUrl);
    page = loadHelpPage(network, settings);
    EXPECT_TRUE(page.builtIn);
    EXPECT_EQ(page.html, builtInHelpPage());

    // An empty server setting leads to the built-in page directly, without a request that would be
    // bound to fail.
    setSetting("服务器", "");
    network.gets.clear();
    EXPECT_TRUE(loadHelpPage(network, settings).builtIn);
    EXPECT_TRUE(network.gets.empty());

    // The built-in page explains what the bookmaker needs without a server.
    for (const char* topic : {"格式一", "格式二", "01=58", "各80", "Voktolm.ini", "服务器", "公钥",
             "用户中心", "风险评估", "结算", "自定义吃码", "设置 → 生肖年份", "[设置参数] 生肖年份",
             "自动（按农历新年，今年", "[类别词]", "家禽=牛.马.羊.鸡.狗.猪", "删除选中"})
        EXPECT_NE(builtInHelpPage().find(topic), std::string_view::npos) << topic;
    // Every word the settings page offers with one click is listed with its signs.
    for (const TaughtWord& word : commonTaughtWords()) {
        const std::string line = gbkToUtf8(taughtWordLine(word));
        // The page is searched for the complete list item, with the dots between signs shown as
        // blanks, so a word whose meaning has changed is noticed as well as one that is missing.
        const std::string listed
            = "<li>" + gbkToUtf8(word.word) + "：" + gbkToUtf8(replaceAll(word.meaning, ".", " ")) + "</li>";
        EXPECT_NE(builtInHelpPage().find(listed), std::string_view::npos) << line;
    }
    EXPECT_EQ(builtInHelpPage().find("@"), std::string_view::npos);
}

} // namespace
} // namespace lorvane
