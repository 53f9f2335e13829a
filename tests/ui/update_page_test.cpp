// Pages 5 and 6 through the real window, against a real HTTPS server on loopback whose certificate
// comes from a test authority the window's update channel is told to trust. Only the start of an
// installed build is observed instead of performed.

#include "window_fixture.h"

#include "net/network_fixture.h"
#include "platform/build_number.h"
#include "support/release_signing.h"
#include "support/temp_folder.h"
#include "update/update_notices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <set>

namespace lorvane::test {

// Stands in for the system browser: records what the help page hands it.
class LinkRecorder : public QObject {
    Q_OBJECT

public:
    LinkRecorder()
    {
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~LinkRecorder() override
    {
        for (const char* scheme : {"http", "https", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

namespace {

const QString CheckButton = QStringLiteral("Z按钮_检测更新");
const QString DownloadButton = QStringLiteral("Z按钮_下载更新");
const QString LatestVersion = QStringLiteral("Z标签_最新版本");
const QString CurrentVersion = QStringLiteral("Z标签_当前版本");
const QString Notes = QStringLiteral("Z编辑框_更新内容");
const QString HelpBrowser = QStringLiteral("E超文本浏览框");
constexpr int UpdatePageIndex = 4;
constexpr int HelpPageIndex = 5;

const std::string OldExe = "the running program";
const std::string NewBuild = "20991231";

QByteArray releaseBytes()
{
    QByteArray bytes("\x7f"
                     "ELF",
        4);
    for (int i = 0; i < 120'000; ++i)
        bytes.append(static_cast<char>(i * 7 % 251));
    return bytes;
}

QByteArray bytesOf(const std::string& s)
{
    return {s.data(), static_cast<qsizetype>(s.size())};
}

QString buildNumber()
{
    return QString::fromLatin1(BuildNumber.data(), static_cast<qsizetype>(BuildNumber.size()));
}

class UpdatePageTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The test server shares this thread's event loop, so a GET waits for it in a loop of its own;
        // the limits are generous for a loaded machine, apart from where a test wants a deadline.
        net::NetworkLimits limits;
        limits.requestDeadline = std::chrono::seconds(10);
        limits.downloadDeadline = std::chrono::seconds(60);
        useNetwork(limits);
        writeBytes(programFile("Voktolm"), OldExe);
    }

    void useNetwork(net::NetworkLimits limits) { m_network = trustingNetwork(limits); }

    std::string programFile(const char* name) const
    {
        return m_dir.filePath(QString::fromUtf8(name)).toStdString();
    }

    // The server named in the settings file, with the publisher's key.
    void configure(const std::string& base)
    {
        SettingsStore settings = settingsFile();
        EXPECT_TRUE(settings.writeSetting(gbk("升级"), gbk("服务器"), base));
        EXPECT_TRUE(settings.writeSetting(gbk("升级"), gbk("公钥"), publisher.hex()));
    }

    // A release of NewBuild, signed for `signedBuild`, sent in slow parts so that the bar moves.
    void publish(
        const QByteArray& info, const std::string& signedBuild = NewBuild, int parts = 6, int pauseMs = 250)
    {
        server.route("/soft/tlwinup.txt", {"200 OK", info});
        Response exe{"200 OK", release};
        exe.parts = parts;
        exe.pauseMs = pauseMs;
        server.route("/down/Voktolm.exe", exe);
        server.route("/down/Voktolm.exe.sig",
            {"200 OK", bytesOf(publisher.signRelease(signedBuild, release.toStdString()))});
    }

    QTabWidget* tabs() const { return control<QTabWidget>(QStringLiteral("高级选择夹1")); }
    bool isEnabled(const QString& name) const { return control<QWidget>(name)->isEnabled(); }
    bool isVisible(const QString& name) const { return control<QWidget>(name)->isVisible(); }
    bool progressTimerRunning() const { return control<QTimer>(QStringLiteral("Z时钟1"))->isActive(); }

    std::set<std::string> entries() const
    {
        const QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
        std::set<std::string> set;
        for (const QString& name : names)
            set.insert(name.toStdString());
        return set;
    }

    // The running program, the settings file and the customer book, exactly as they were; nothing
    // started.
    void expectNothingSwapped()
    {
        EXPECT_EQ(entries(), (std::set<std::string>{"TolmUser.db", "Voktolm", "Voktolm.ini"}));
        EXPECT_EQ(readBytes(programFile("Voktolm")), OldExe);
        EXPECT_TRUE(m_starter.started.empty());
    }

    QList<QByteArray> requestedPaths() const
    {
        QList<QByteArray> paths;
        for (const HttpsServer::Request& request : server.requests)
            paths.append(request.path);
        return paths;
    }

    // Shows page 6 and waits until its page has arrived.
    QString helpText()
    {
        tabs()->setCurrentIndex(HelpPageIndex);
        auto* browser = control<QTextBrowser>(HelpBrowser);
        EXPECT_TRUE(spinUntil([&] { return !browser->document()->isEmpty(); }));
        return browser->toPlainText();
    }

    const QByteArray release = releaseBytes();
    PublisherKey publisher;
    HttpsServer server;
};

// With no usable server the window never goes out: the check shows only the build number, the
// help page is the program's own, and a close leaves everything as it was.
TEST_F(UpdatePageTest, NoUsableServerFetchesNothing)
{
    publish("20991231 a@");
    server.route("/soft/Help_Tolm.html", {"200 OK", "<p>server help</p>"});
    HttpsServer plain(HttpsServer::Identity::PlainHttp);
    plain.route("/soft/tlwinup.txt", {"200 OK", "20991231 a@"});

    const struct {
        const char* name;
        std::optional<std::string> server;
    } cases[] = {
        {"no setting", std::nullopt},
        {"empty", std::string()},
        {"plain http", plain.baseText()},
        {"no scheme", "127.0.0.1:" + std::to_string(server.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsPath());
        if (c.server)
            configure(*c.server);
        start();
        EXPECT_EQ(tabs()->currentIndex(), 0);
        EXPECT_EQ(textOf(CurrentVersion), QString());

        EXPECT_TRUE(m_prompter.messages.empty()) << "the start is silent";
        click(CheckButton);
        EXPECT_EQ(textOf(LatestVersion), QString());
        EXPECT_EQ(textOf(CurrentVersion), buildNumber());
        EXPECT_EQ(textOf(Notes), QString());
        EXPECT_FALSE(isEnabled(DownloadButton));
        EXPECT_FALSE(isVisible(QStringLiteral("Z进度条")));
        // The press is answered: no server is set, and where to set one.
        ASSERT_EQ(m_prompter.messages.size(), 1u);
        EXPECT_EQ(m_prompter.messages[0].text, noticeText(notices::NoUpdateServer));
        EXPECT_NE(m_prompter.messages[0].text.view().find(gbk("[升级]")), std::string_view::npos);
        m_prompter.messages.clear();

        EXPECT_TRUE(helpText().contains(QStringLiteral("Lorvane 使用帮助")));
        m_window.reset();
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_TRUE(plain.requests.isEmpty());
        EXPECT_TRUE(m_prompter.messages.empty());
        expectNothingSwapped();
    }
}

// An equal or older build asks nothing at start-up; the check shows it and offers no download.
TEST_F(UpdatePageTest, EqualOrOlderBuildIsNoUpdate)
{
    if (underWine())
        GTEST_SKIP() << NoLoopbackTlsUnderWine;
    configure(server.baseText());
    for (const QByteArray& info : {QByteArray("20240210 same@"), QByteArray("20240209 older@")}) {
        SCOPED_TRACE(info.toStdString());
        publish(info);
        start();
        EXPECT_TRUE(m_prompter.messages.empty());
        EXPECT_EQ(tabs()->currentIndex(), 0);
        EXPECT_EQ(textOf(LatestVersion), QString());

        click(CheckButton);
        EXPECT_EQ(textOf(LatestVersion), QString::fromLatin1(info.left(8)));
        EXPECT_EQ(textOf(CurrentVersion), buildNumber());
        EXPECT_EQ(textOf(Notes), QString::fromLatin1(info.mid(9, info.size() - 10)) + QStringLiteral("\n\n"));
        EXPECT_FALSE(isEnabled(DownloadButton));
        m_window.reset();
        expectNothingSwapped();
    }
}

// Yes at start-up: page 5 with the notes, the download running with the pages locked, the bar
// moving, the window closing at the end, and the shut-down installing and starting the new build.
TEST_F(UpdatePageTest, AcceptedAtStartUpDownloadsClosesAndInstalls)
{
    if (underWine())
        GTEST_SKIP() << NoLoopbackTlsUnderWine;
    configure(server.baseText());
    publish(QByteArray("20991231 ") + bytesOf(gbk("修复结算@新增帮助@@").bytes()) + "c@");
    m_prompter.answers = {MessageAnswer::Yes};
    start();

    ASSERT_EQ(m_prompter.messages.size(), 1u);
    const RecordedMessage& question = m_prompter.messages[0];
    EXPECT_EQ(question.icon, MessageIcon::Question);
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.title, gbk("升级"));
    EXPECT_EQ(question.text, gbk("检测到新版本，是否更新？"));

    EXPECT_EQ(tabs()->currentIndex(), UpdatePageIndex);
    EXPECT_EQ(textOf(LatestVersion), QStringLiteral("20991231"));
    EXPECT_EQ(textOf(CurrentVersion), buildNumber());
    EXPECT_EQ(textOf(Notes), QStringLiteral("修复结算\n\n新增帮助\n\n\n\nc\n\n"));
    // Downloading: nothing on any page can be used, the bar and its percentage show.
    EXPECT_FALSE(tabs()->isEnabled());
    EXPECT_FALSE(isEnabled(CheckButton));
    EXPECT_FALSE(isEnabled(DownloadButton));
    EXPECT_TRUE(progressTimerRunning());
    EXPECT_TRUE(isVisible(QStringLiteral("Z进度条")));
    EXPECT_TRUE(isVisible(QStringLiteral("Z标签_进度")));

    auto* bar = control<QProgressBar>(QStringLiteral("Z进度条"));
    QSignalSpy moved(bar, &QProgressBar::valueChanged);
    QSignalSpy ended(m_window.get(), &ui::MainWindow::endProgram);
    ASSERT_TRUE(spinUntil([&] { return !m_window->isVisible(); }, 30'000));

    // The bar moved part of the way while the bytes came in; each tick wrote its percentage.
    std::set<int> seen;
    for (const QList<QVariant>& value : moved)
        seen.insert(value.at(0).toInt());
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }));
    EXPECT_EQ(textOf(QStringLiteral("Z标签_进度")), QString::number(bar->value()) + QLatin1Char('%'));
    EXPECT_FALSE(progressTimerRunning());

    const std::string installed = programFile("Lorvane build 20991231");
    EXPECT_EQ(entries(),
        (std::set<std::string>{"TolmUser.db", "Voktolm.bak", "Lorvane build 20991231", "Voktolm.ini"}));
    EXPECT_EQ(readBytes(installed), release.toStdString());
    EXPECT_EQ(readBytes(programFile("Voktolm.bak")), OldExe);
    ASSERT_EQ(m_starter.started.size(), 1u);
    EXPECT_EQ(m_starter.started[0].program, installed);
    EXPECT_EQ(m_starter.started[0].workingDir, m_dir.path().toStdString());
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].at(0).toInt(), 0);
    EXPECT_EQ(m_prompter.messages.size(), 1u);

    // The shut-down ran once: dropping the closed window starts nothing more.
    m_window.reset();
    EXPECT_EQ(m_starter.started.size(), 1u);
}

// No at start-up leaves page 5 as it was; the buttons still work by hand, and closing the window
// during the download deletes the partial file and keeps the running program.
TEST_F(UpdatePageTest, DeclinedAtStartUpThenCheckedByHandAndClosedMidDownload)
{
    if (underWine())
        GTEST_SKIP() << NoLoopbackTlsUnderWine;
    configure(server.baseText());
    publish("20991231 a@b@@c@", NewBuild, 40, 250);
    m_prompter.answers = {MessageAnswer::No};
    start();

    ASSERT_EQ(m_prompter.messages.size(), 1u);
    EXPECT_EQ(m_prompter.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(textOf(LatestVersion), QString());
    EXPECT_EQ(textOf(CurrentVersion), QString());
    EXPECT_EQ(textOf(Notes), QString());
    EXPECT_FALSE(isEnabled(DownloadButton));
    EXPECT_FALSE(isVisible(QStringLiteral("Z进度条")));
    EXPECT_FALSE(isVisible(QStringLiteral("Z标签_进度")));
    EXPECT_FALSE(progressTimerRunning());

    // A second check shows the notes once, not twice.
    for (int i = 0; i < 2; ++i) {
        click(CheckButton);
        EXPECT_EQ(textOf(LatestVersion), QStringLiteral("20991231"));
        EXPECT_EQ(textOf(CurrentVersion), buildNumber());
        EXPECT_EQ(textOf(Notes), QStringLiteral("a\n\nb\n\n\n\nc\n\n"));
        EXPECT_TRUE(isEnabled(DownloadButton));
    }
    // Once offered, a later check that finds nothing does not take the offer back.
    server.route("/soft/tlwinup.txt", {"404 Not Found", ""});
    click(CheckButton);
    EXPECT_EQ(textOf(LatestVersion), QString());
    EXPECT_EQ(textOf(Notes), QString());
    EXPECT_TRUE(isEnabled(DownloadButton));
    server.route("/soft/tlwinup.txt", {"200 OK", "20991231 a@b@@c@"});
    click(CheckButton);

    click(DownloadButton);
    EXPECT_FALSE(tabs()->isEnabled());
    EXPECT_TRUE(progressTimerRunning());
    ASSERT_TRUE(spinUntil([&] { return control<QProgressBar>(QStringLiteral("Z进度条"))->value() > 0; }));

    QSignalSpy ended(m_window.get(), &ui::MainWindow::endProgram);
    m_window->close();
    EXPECT_TRUE(ended.isEmpty());
    expectNothingSwapped();
    EXPECT_EQ(m_prompter.messages.size(), 1u);
}

// A download signed for another build is refused at shut-down: the user is told, the file goes,
// and the running program stays.
TEST_F(UpdatePageTest, ForgedDownloadIsRefusedAtShutDown)
{
    if (underWine())
        GTEST_SKIP() << NoLoopbackTlsUnderWine;
    configure(server.baseText());
    publish("20991231 a@", "20991230", 2, 50);
    m_prompter.answers = {MessageAnswer::Yes};
    start();
    ASSERT_TRUE(spinUntil([&] { return !m_window->isVisible(); }, 30'000));

    ASSERT_EQ(m_prompter.messages.size(), 2u);
    EXPECT_EQ(m_prompter.messages[1].icon, notices::UpdateNotAuthentic.icon);
    EXPECT_EQ(m_prompter.messages[1].text, noticeText(notices::UpdateNotAuthentic));
    expectNothingSwapped();
}

// A server that accepts the connection and never answers costs the start-up one deadline and
// offers nothing; the help page falls back to the program's own.
TEST_F(UpdatePageTest, SilentServerOffersNothing)
{
    useNetwork(testLimits());
    HttpsServer silent(HttpsServer::Identity::SilentTcp);
    configure("https://127.0.0.1:" + std::to_string(silent.port()));
    start();
    EXPECT_TRUE(m_prompter.messages.empty());
    click(CheckButton);
    EXPECT_EQ(textOf(LatestVersion), QString());
    EXPECT_EQ(textOf(CurrentVersion), buildNumber());
    EXPECT_FALSE(isEnabled(DownloadButton));
    EXPECT_TRUE(helpText().contains(QStringLiteral("生肖年份")));
    EXPECT_GE(silent.connections, 1);
}

// Page 6 fetches the server's help page when it is first shown, and hands only web links to the
// system browser: a page cannot open a local file or another scheme.
TEST_F(UpdatePageTest, HelpPageFromTheServerOpensOnlyWebLinks)
{
    if (underWine())
        GTEST_SKIP() << NoLoopbackTlsUnderWine;
    configure(server.baseText());
    server.route("/soft/tlwinup.txt", {"200 OK", "20240210 same@"});
    server.route("/soft/Help_Tolm.html",
        {"200 OK",
            QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>服务器帮助</p>"
                           "<p><a href=\"https://example.invalid/guide\">指南</a></p>"
                           "<p><a href=\"file:///etc/passwd\">本地文件</a></p>"
                           "<p><a href=\"ftp://example.invalid/x\">ftp</a></p>"
                           "<p><a href=\"/soft/more.html\">更多</a></p>"
                           "<p><a href=\"#top\">回到顶部</a></p>"
                           "</body></html>")
                .toUtf8()});
    start();
    EXPECT_FALSE(requestedPaths().contains("/soft/Help_Tolm.html"));

    EXPECT_TRUE(helpText().contains(QStringLiteral("服务器帮助")));
    EXPECT_EQ(requestedPaths().count("/soft/Help_Tolm.html"), 1);

    // Each link in turn, as the keyboard reaches and follows it.
    LinkRecorder browser;
    auto* page = control<QTextBrowser>(HelpBrowser);
    page->setFocus();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(page, Qt::Key_Tab);
        QTest::keyClick(page, Qt::Key_Return);
    }
    settle();
    EXPECT_EQ(browser.opened,
        (std::vector<std::string>{"https://example.invalid/guide", server.baseText() + "/soft/more.html"}));

    // Shown again, the page is not fetched again.
    tabs()->setCurrentIndex(0);
    tabs()->setCurrentIndex(HelpPageIndex);
    settle();
    EXPECT_EQ(requestedPaths().count("/soft/Help_Tolm.html"), 1);
}

// A server without a help page, like no server at all, gives the program's own page, which
// tells where the zodiac year is chosen.
TEST_F(UpdatePageTest, BuiltInHelpWhenTheServerHasNone)
{
    if (underWine())
        GTEST_SKIP() << NoLoopbackTlsUnderWine;
    configure(server.baseText());
    server.route("/soft/tlwinup.txt", {"200 OK", "20240210 same@"});
    start();
    const QString help = helpText();
    EXPECT_EQ(requestedPaths().count("/soft/Help_Tolm.html"), 1);
    for (const QString& topic :
        {QStringLiteral("格式一"), QStringLiteral("格式二"), QStringLiteral("设置 → 生肖年份"),
            QStringLiteral("[升级] 服务器"), QStringLiteral("用户中心"), QStringLiteral("风险评估")})
        EXPECT_TRUE(help.contains(topic)) << topic.toStdString();
}

} // namespace
} // namespace lorvane::test

#include "update_page_test.moc"
