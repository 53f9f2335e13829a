#pragma once

#include "interaction/prompter.h"
#include "ui/designed_page.h"
#include "update/updater.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lorvane::ui {

// Page 5, " 升　　级 ": the version information, the check and the download with its progress.
class UpdatePage : public DesignedPage {
    Q_OBJECT

public:
    UpdatePage(Updater& updater, Prompter& prompter, QWidget* parent = nullptr);

    // What a check found, as 检测更新 shows it (also the start-up's check).
    void showCheck(const CheckOutcome& outcome);
    // A download that started puts the page into its downloading state.
    void showDownload(const DownloadOutcome& outcome);
    // The updater's verdict on one download event.
    void applyDownloadEvent(const DownloadEventOutcome& outcome);

signals:
    // No page may be used while the download runs; the window disables the tab control.
    void downloadStarted();
    // The download ended, successful or not: the window closes, and its shut-down swaps in a
    // verified build.
    void downloadEnded();

private:
    void checkForUpdate();
    void downloadUpdate();
    void showProgress();

    Updater& m_updater;
    Prompter& m_prompter;
    QLabel* m_latestVersion;
    QLabel* m_currentVersion;
    QPlainTextEdit* m_notes;
    QPushButton* m_checkButton;
    QPushButton* m_downloadButton;
    QProgressBar* m_progressBar;
    QLabel* m_percent;
    QTimer* m_progressTimer;
};

} // namespace lorvane::ui
