#pragma once

// The self-update: the check against the update server, the download with its progress, and the
// swap at exit. Every command takes what it needs and returns what the update page shows; the
// page only binds them to its controls.

#include "interaction/outcome.h"
#include "platform/process.h"
#include "settings/settings_store.h"
#include "text/text.h"
#include "update/update_network.h"

#include <functional>
#include <optional>
#include <string>

namespace lorvane {

// The page's fields after a check. Texts are GBK.
struct CheckOutcome {
    Text latestVersion; // Z标签_最新版本; empty when there is no server or no valid answer
    Text currentVersion; // Z标签_当前版本: always the build number
    TextList notes; // appended to Z编辑框_更新内容 in order, each followed by "\r\n\r\n"
    bool enableDownload = false; // enable 下载更新; false leaves it as it is, it is never disabled
};

struct DownloadOutcome {
    // The download runs: disable both buttons and the tab control, start the 500 ms timer, show
    // the progress bar and its label. When false nothing changes on the page.
    bool started = false;
};

struct DownloadEventOutcome {
    bool stopTimer = false;
    bool closeWindow = false; // close the main window, from the GUI thread's event loop
};

struct ProgressOutcome {
    int percent = 0; // the position of Z进度条
    Text caption; // Z标签_进度: "57%"
};

struct StartupOutcome {
    // The user accepted the offered update: switch to the update page, then show `check` and
    // `download` as the two buttons would.
    bool accepted = false;
    CheckOutcome check;
    DownloadOutcome download;
};

enum class ReplaceResult {
    NothingWaiting, // no download of this run ended; a leftover download target is deleted
    Refused, // the download failed or failed verification: deleted, nothing moved
    NotInstalled, // installing or starting failed: the old executable is back in place
    Started, // the new executable is installed and started
};

struct ReplaceOutcome {
    ReplaceResult result = ReplaceResult::NothingWaiting;
    std::string installedPath; // the started file, when started
    bool endProcess = false; // end the program now with exit code 0
    Reports reports; // why a finished download was not installed, to show before the program ends
};

// Where the running program lives: the directory of the executable and its file name.
struct ProgramLocation {
    std::string directory;
    std::string executableName;
};

// The network and the starter must outlive the updater: a running download is cancelled when
// the updater goes.
class Updater {
public:
    Updater(const SettingsStore& settings, UpdateNetwork& network, ProcessStarter& starter,
        ProgramLocation location);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Once at start-up, before the question: whether the server announces a newer build.
    bool newerBuildOffered();
    // The user said Yes to the question: runs the check and starts the download.
    // `onDownloadEvent` is as for downloadUpdate.
    StartupOutcome acceptOffer(std::function<void(const DownloadEventOutcome&)> onDownloadEvent);

    // 检测更新. Says so when no server is set, since the page then shows nothing new.
    Outcome<CheckOutcome> checkForUpdate();

    // 下载更新. Starts the download of the build the last check found newer; every download event
    // runs this updater's onDownloadEvent, and its outcome is handed to `onOutcome`.
    DownloadOutcome downloadUpdate(std::function<void(const DownloadEventOutcome&)> onOutcome);

    // The download facility's handler.
    DownloadEventOutcome onDownloadEvent(DownloadEvent event, double value);

    // The tick of Z时钟1.
    ProgressOutcome onProgressTimer() const;

    // Shut-down, after the database is closed: installs and starts the downloaded build when it
    // is complete and the publisher's, and says why when a finished download is refused.
    ReplaceOutcome replaceOnExit();

    // The file names the swap uses, in the program directory.
    std::string downloadTargetPath() const;
    std::string installedPath(const Text& buildNumber) const;

private:
    ReplaceOutcome install();

    const SettingsStore& m_settings;
    UpdateNetwork& m_network;
    ProcessStarter& m_starter;
    ProgramLocation m_location;

    Text m_latestBuild; // what Z标签_最新版本 shows, when it is a build number
    bool m_downloadStarted = false;
    bool m_downloadEnded = false;
    bool m_downloadSucceeded = false;
    double m_totalLength = 0;
    Text m_downloadBuild;
    std::optional<std::string> m_signature;
};

} // namespace lorvane
