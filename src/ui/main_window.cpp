#include "ui/main_window.h"

#include "customers/customer_notices.h"
#include "customers/daily_backup.h"
#include "customers/open_book.h"
#include "customers/file_book.h"
#include "platform/build_number.h"
#include "text/gbk.h"
#include "ui/board_model.h"
#include "ui/book_model.h"
#include "ui/customers_page.h"
#include "ui/designed_page.h"
#include "ui/help_page.h"
#include "ui/page_keys.h"
#include "ui/risk_page.h"
#include "ui/settings_model.h"
#include "ui/settings_page.h"
#include "ui/tally_page.h"
#include "ui/update_page.h"
#include "update/update_notices.h"

#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lorvane::ui {

namespace {

// The tab control stands 24 pixels inside the window on every side, at its designed size.
constexpr int Margin = 24;
constexpr QPoint WindowPlace(50, 50);

} // namespace

MainWindow::MainWindow(WindowServices services, const QString& programDir, QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_programDir(programDir)
    , m_settings(new SettingsModel(settingsFilePath(programDir.toStdString()), this))
    , m_bookServer(bookServerSettings(m_settings->file()))
    , m_store(makeBook(m_bookServer))
    , m_updater(m_settings->file(), services.updateNetwork, services.starter,
          ProgramLocation{programDir.toStdString(), services.executableName})
{
    setWindowTitle(
        QStringLiteral("Lorvane build ") + QString::fromLatin1(BuildNumber.data(), BuildNumber.size()));

    // The designed window may be larger than a small or scaled screen; the pages then scroll inside
    // the window and every control keeps its designed place.
    const QSize clientSize = DesignedTabsSize + QSize(2 * Margin, 2 * Margin);
    auto* content = new QWidget;
    content->setMinimumSize(clientSize);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    m_tabs = new PageTabs(content);
    m_tabs->setObjectName(QStringLiteral("高级选择夹1"));
    layout->addWidget(m_tabs);
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(content);
    setCentralWidget(scroller);

    // One board, one book and one set of settings in force for every page; page 1 shows the board.
    m_board = new BoardModel(this);
    m_book = new BookModel(*m_store.store, services.clock, this);
    m_settingsPage = new SettingsPage(*m_settings, services.clock, services.prompter);
    m_tallyPage = new TallyPage(services, *m_board, *m_book, *m_settings);
    // A word the tally doubted is taught where every taught word is: on the settings page.
    m_tallyPage->setTeacher(
        [this](const Text& word, const Text& meaning) { return m_settingsPage->teach(TaughtWord{word, meaning}); });
    m_riskPage = new RiskPage(services, *m_board, *m_settings);
    m_customersPage = new CustomersPage(services, *m_book, *m_settings);
    m_updatePage = new UpdatePage(m_updater, services.prompter);
    m_helpPage = new HelpPage(services.updateNetwork, *m_settings);
    m_tabs->addPage(m_tallyPage, QStringLiteral(" 报单统计 "));
    m_tabs->addPage(m_riskPage, QStringLiteral(" 风险评估 "));
    m_tabs->addPage(m_customersPage, QStringLiteral(" 用户中心 "));
    m_tabs->addPage(m_settingsPage, QStringLiteral(" 设    置 "));
    m_tabs->addPage(m_updatePage, QStringLiteral(" 升　　级 "));
    m_tabs->addPage(m_helpPage, QStringLiteral(" 帮　　助 "));
    m_tabs->setCurrentIndex(0);
    // Ctrl+1 … Ctrl+6 bring the pages to the front, except while a download holds them all still.
    for (int page = 0; page < m_tabs->count(); ++page) {
        const PageKey key = keys::page(page);
        m_tabs->setTabToolTip(page, key.caption);
        onKeys(this, key, [this, page] {
            if (m_tabs->isEnabled())
                m_tabs->setCurrentIndex(page);
        });
    }
    // 监听剪贴板 is a setting like any other: the settings model keeps it, and page 1 follows it.
    connect(m_tallyPage, &TallyPage::watchClipboardChosen, this,
        [this](bool on) { showReports(m_services.prompter, m_settings->setWatchClipboard(on).reports()); });

    // While the download runs no page can be used; the window itself can still be closed.
    connect(m_updatePage, &UpdatePage::downloadStarted, m_tabs, [this] { m_tabs->setEnabled(false); });
    // The end of the download arrives inside the network's own signal; the window closes after it.
    connect(m_updatePage, &UpdatePage::downloadEnded, this, &QWidget::close, Qt::QueuedConnection);

    openWithinScreen(clientSize);

    startUp();
}

MainWindow::~MainWindow()
{
    // A window dropped without being closed still ends the way a closed one does.
    shutDown();
}

QRect windowPlacement(QSize clientSize, const QRect& available)
{
    // The frame is not known before the window is shown; leave room for a usual title bar and border.
    const QSize frameAllowance(16, 48);
    const QSize size = clientSize.boundedTo(available.size() - frameAllowance);
    const QPoint wanted = available.topLeft() + WindowPlace;
    const bool fitsAtPlace = wanted.x() + size.width() + frameAllowance.width() <= available.right() + 1
        && wanted.y() + size.height() + frameAllowance.height() <= available.bottom() + 1;
    return {fitsAtPlace ? wanted : available.topLeft(), size};
}

void MainWindow::openWithinScreen(QSize clientSize)
{
    const QScreen* shown = screen();
    setGeometry(shown != nullptr ? windowPlacement(clientSize, shown->availableGeometry())
                                 : QRect(WindowPlace, clientSize));
}

void MainWindow::startUp()
{
    // A settings file that cannot be read leaves the defaults in force, and says so.
    showReports(m_services.prompter, m_settings->load().reports());
    m_settingsPage->showSettings();
    m_customersPage->showSettlementOddsInForce();

    // Before the customer book opens, as the question may lead straight into the download.
    const bool accepted = m_updater.newerBuildOffered()
        && showNotice(m_services.prompter, notices::NewVersionQuestion, MessageButtons::YesNo) == MessageAnswer::Yes;
    if (accepted) {
        const StartupOutcome update = m_updater.acceptOffer(
            [page = m_updatePage](const DownloadEventOutcome& o) { page->applyDownloadEvent(o); });
        m_tabs->setCurrentWidget(m_updatePage);
        m_updatePage->showCheck(update.check);
        m_updatePage->showDownload(update.download);
    }

    // The program starts whatever the book file is: one that cannot be opened is said so with its
    // path and reason, leaves the lists with the total entry alone and is never written; every
    // command then reports that it cannot run. The day's copy of the book is made before anything
    // can change it.
    const Status opened = openBook(m_store, m_programDir.toStdString(), m_bookServer);
    showReports(m_services.prompter, opened.reports());
    // A server book is the server's to keep safe; the day's copies are the embedded file's.
    if (m_store.file != nullptr) {
        const BackupOutcome backup = backupDaily(*m_store.file, m_services.clock);
        if (opened && backup.result == BackupResult::Failed)
            showReport(m_services.prompter, Report(notices::BackupFailed, {utf8ToGbk(backup.reason)}));
    }
    m_book->refillLists();
    // Other clerks' windows and scripts may share the book: what they store shows here within a
    // few seconds.
    if (opened)
        m_book->watchElsewhere(ElsewhereLookMs);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    shutDown();
}

void MainWindow::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;

    // The customer book is closed before the swap: the build that the swap starts opens it at once;
    // a tally being stored is let finish first.
    m_book->waitForStore();
    closeBook(*m_store.store);

    // Last, since a started build ends this program.
    const ReplaceOutcome replaced = m_updater.replaceOnExit();
    showReports(m_services.prompter, replaced.reports);
    if (replaced.endProcess)
        emit endProgram(0);
}

} // namespace lorvane::ui
