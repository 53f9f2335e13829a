#include "ui/update_page.h"

#include "platform/build_number.h"
#include "ui/gbk_bridge.h"
#include "update/update_info.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace lorvane::ui {

UpdatePage::UpdatePage(Updater& updater, Prompter& prompter, QWidget* parent)
    : DesignedPage(parent)
    , m_updater(updater)
    , m_prompter(prompter)
{
    auto* info = place(
        new QGroupBox(QStringLiteral("软件信息"), canvas()), QStringLiteral("F分组框1"), 164, 48, 600, 160);
    auto* versionCaption = new QLabel(QStringLiteral("软件版本："), info);
    versionCaption->setObjectName(QStringLiteral("A标签19"));
    versionCaption->setGeometry(20, 25, 96, 24);
    auto* version = new QLabel(QString::fromLatin1(BuildYear.data(), BuildYear.size())
            + QStringLiteral(" build ") + QString::fromLatin1(BuildNumber.data(), BuildNumber.size()),
        info);
    version->setObjectName(QStringLiteral("A标签18"));
    version->setGeometry(117, 25, 320, 24);

    place(new QLabel(QStringLiteral("最新版本："), canvas()), QStringLiteral("Z标签1"), 164, 248, 100, 24);
    m_latestVersion = place(new QLabel(canvas()), QStringLiteral("Z标签_最新版本"), 264, 248, 200, 24);
    place(new QLabel(QStringLiteral("当前版本："), canvas()), QStringLiteral("Z标签2"), 164, 280, 100, 24);
    m_currentVersion = place(new QLabel(canvas()), QStringLiteral("Z标签_当前版本"), 264, 280, 200, 24);
    // The labels show only a build number, never markup a server could slip in.
    m_latestVersion->setTextFormat(Qt::PlainText);
    m_currentVersion->setTextFormat(Qt::PlainText);
    place(new QLabel(QStringLiteral("更新内容："), canvas()), QStringLiteral("Z标签3"), 164, 312, 100, 24);
    m_notes = place(new QPlainTextEdit(canvas()), QStringLiteral("Z编辑框_更新内容"), 164, 336, 600, 200);
    m_checkButton = place(new QPushButton(QStringLiteral("检测更新"), canvas()),
        QStringLiteral("Z按钮_检测更新"), 214, 549, 200, 48);
    m_downloadButton = place(new QPushButton(QStringLiteral("下载更新"), canvas()),
        QStringLiteral("Z按钮_下载更新"), 513, 549, 200, 48);
    m_downloadButton->setEnabled(false);

    m_progressBar = place(new QProgressBar(canvas()), QStringLiteral("Z进度条"), 214, 613, 500, 32);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    // The percentage is the label's to show, laid over the middle of the bar.
    m_progressBar->setTextVisible(false);
    m_percent = place(new QLabel(canvas()), QStringLiteral("Z标签_进度"), 440, 617, 48, 24);
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->raise();
    m_progressBar->hide();
    m_percent->hide();
    // While the download runs the whole tab control is disabled; the progress, the one thing on it
    // still moving, keeps the colours of an enabled control so that it stays easy to read.
    for (QWidget* progress : std::initializer_list<QWidget*>{m_progressBar, m_percent}) {
        QPalette palette = progress->palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = static_cast<QPalette::ColorRole>(role);
            palette.setColor(QPalette::Disabled, colorRole, palette.color(QPalette::Active, colorRole));
        }
        progress->setPalette(palette);
    }

    // The download's progress is polled twice a second while a download runs.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setObjectName(QStringLiteral("Z时钟1"));
    m_progressTimer->setInterval(500);

    connect(m_checkButton, &QPushButton::clicked, this, &UpdatePage::checkForUpdate);
    connect(m_downloadButton, &QPushButton::clicked, this, &UpdatePage::downloadUpdate);
    connect(m_progressTimer, &QTimer::timeout, this, &UpdatePage::showProgress);
}

void UpdatePage::showCheck(const CheckOutcome& outcome)
{
    m_latestVersion->setText(fromGbk(outcome.latestVersion));
    m_currentVersion->setText(fromGbk(outcome.currentVersion));
    m_notes->setPlainText(multiLineFromGbk(releaseNotesText(outcome.notes)));
    // Once offered, the download stays offered until it starts.
    if (outcome.enableDownload)
        m_downloadButton->setEnabled(true);
}

void UpdatePage::showDownload(const DownloadOutcome& outcome)
{
    if (!outcome.started)
        return;
    m_checkButton->setEnabled(false);
    m_downloadButton->setEnabled(false);
    m_progressTimer->start();
    m_progressBar->show();
    m_percent->show();
    emit downloadStarted();
}

void UpdatePage::applyDownloadEvent(const DownloadEventOutcome& outcome)
{
    if (outcome.stopTimer)
        m_progressTimer->stop();
    if (outcome.closeWindow)
        emit downloadEnded();
}

void UpdatePage::checkForUpdate()
{
    const Outcome<CheckOutcome> checked = m_updater.checkForUpdate();
    showCheck(checked.value());
    showReports(m_prompter, checked.reports());
}

void UpdatePage::downloadUpdate()
{
    showDownload(m_updater.downloadUpdate([this](const DownloadEventOutcome& o) { applyDownloadEvent(o); }));
}

void UpdatePage::showProgress()
{
    const ProgressOutcome progress = m_updater.onProgressTimer();
    m_progressBar->setValue(progress.percent);
    m_percent->setText(fromGbk(progress.caption));
}

} // namespace lorvane::ui
