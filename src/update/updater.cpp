#include "update/updater.h"

#include "platform/build_number.h"
#include "platform/files.h"
#include "update/update_info.h"
#include "update/update_notices.h"
#include "update/update_settings.h"
#include "update/update_verify.h"

#include <algorithm>
#include <cmath>

namespace lorvane {

namespace {

constexpr std::string_view DownloadTargetName = "Voktolm.exe.tmp";
constexpr std::string_view OldBackupName = "Voktolm.exe.bak";
constexpr std::string_view InstalledNamePrefix = "Lorvane build ";

std::optional<UpdateInfo> fetchUpdateInfo(UpdateNetwork& network, const std::string& base)
{
    if (base.empty())
        return std::nullopt;
    const std::optional<std::string> body
        = network.get(base + std::string(UpdateInfoPath), MaxUpdateInfoBytes);
    if (!body)
        return std::nullopt;
    return parseUpdateInfo(*body);
}

} // namespace

Updater::Updater(
    const SettingsStore& settings, UpdateNetwork& network, ProcessStarter& starter, ProgramLocation location)
    : m_settings(settings)
    , m_network(network)
    , m_starter(starter)
    , m_location(std::move(location))
{
}

Updater::~Updater()
{
    // The running download calls back into this object; it must not outlive it.
    if (m_downloadStarted && !m_downloadEnded)
        m_network.cancelDownload();
}

bool Updater::newerBuildOffered()
{
    const std::optional<UpdateInfo> info = fetchUpdateInfo(m_network, updateServerBase(m_settings));
    return info && isNewerBuild(info->latestBuild, BuildNumber);
}

StartupOutcome Updater::acceptOffer(std::function<void(const DownloadEventOutcome&)> onDownloadEvent)
{
    StartupOutcome outcome;
    outcome.accepted = true;
    outcome.check = checkForUpdate().value();
    outcome.download = downloadUpdate(std::move(onDownloadEvent));
    return outcome;
}

Outcome<CheckOutcome> Updater::checkForUpdate()
{
    CheckOutcome check;
    check.currentVersion = Text(BuildNumber);
    m_latestBuild.clear();
    const std::string base = updateServerBase(m_settings);
    // No server, no answer or no build number at its head: the fields stay empty but for the
    // build number, and nothing the server sent is shown.
    const std::optional<UpdateInfo> info = fetchUpdateInfo(m_network, base);
    Outcome<CheckOutcome> outcome(std::move(check));
    if (base.empty())
        outcome.report(notices::NoUpdateServer);
    if (!info)
        return outcome;
    m_latestBuild = info->latestBuild;
    outcome->latestVersion = info->latestBuild;
    outcome->notes = info->notes;
    outcome->enableDownload = isNewerBuild(info->latestBuild, BuildNumber);
    return outcome;
}

DownloadOutcome Updater::downloadUpdate(std::function<void(const DownloadEventOutcome&)> onOutcome)
{
    const std::string base = updateServerBase(m_settings);
    // The button is enabled only after a check found a newer build, but the page may still show
    // it enabled after a later check found none; then there is nothing to download.
    if (m_downloadStarted || base.empty() || !isNewerBuild(m_latestBuild, BuildNumber))
        return {};

    const std::string target = downloadTargetPath();
    removeFile(target);
    m_downloadBuild = m_latestBuild;
    // The signature is small and fetched now, so that shut-down never waits on the network.
    m_signature = m_network.get(base + std::string(UpdateSignaturePath), SignatureBytes);
    m_downloadStarted = true;
    m_totalLength = 0;
    m_network.startDownload(base + std::string(UpdateExecutablePath), target,
        [this, onOutcome = std::move(onOutcome)](DownloadEvent event, double value) {
            const DownloadEventOutcome outcome = onDownloadEvent(event, value);
            if (onOutcome)
                onOutcome(outcome);
        });
    return {true};
}

DownloadEventOutcome Updater::onDownloadEvent(DownloadEvent event, double value)
{
    if (!m_downloadStarted || m_downloadEnded)
        return {};
    if (event == DownloadEvent::TotalLength) {
        m_totalLength = std::isfinite(value) && value > 0 ? value : 0;
        return {};
    }
    if (event == DownloadEvent::Ended) {
        m_downloadEnded = true;
        m_downloadSucceeded = value == DownloadSucceeded;
        return {true, true};
    }
    return {};
}

ProgressOutcome Updater::onProgressTimer() const
{
    ProgressOutcome outcome;
    if (m_downloadStarted && m_totalLength > 0) {
        const double received = static_cast<double>(m_network.bytesReceived());
        // Multiplying first keeps a true half exact (113 of 200 is 56.5, not 56.4999...).
        const long percent = std::lround(received * 100.0 / m_totalLength);
        outcome.percent = static_cast<int>(std::clamp(percent, 0L, 100L));
    }
    outcome.caption = integerToText(outcome.percent) + "%";
    return outcome;
}

std::string Updater::downloadTargetPath() const
{
    return pathInDirectory(m_location.directory, DownloadTargetName);
}

std::string Updater::installedPath(const Text& buildNumber) const
{
    std::string name(InstalledNamePrefix);
    name.append(buildNumber).append(ExecutableSuffix);
    return pathInDirectory(m_location.directory, name);
}

ReplaceOutcome Updater::replaceOnExit()
{
    if (m_downloadStarted && !m_downloadEnded)
        m_network.cancelDownload();
    if (!m_downloadStarted || !m_downloadEnded) {
        // A partial file, or one left by an earlier run, is never installed.
        removeFile(downloadTargetPath());
        return {};
    }
    return install();
}

ReplaceOutcome Updater::install()
{
    const std::string target = downloadTargetPath();
    const DownloadRecord record{m_downloadSucceeded, m_totalLength, m_downloadBuild.bytes(), m_signature};
    const DownloadVerdict verdict = verifyDownload(target, record, updatePublicKeySetting(m_settings));
    if (verdict != DownloadVerdict::Installable) {
        removeFile(target);
        const Notice& why = verdict == DownloadVerdict::NoKey ? notices::UpdateKeyMissing
            : verdict == DownloadVerdict::NotAuthentic        ? notices::UpdateNotAuthentic
                                                              : notices::UpdateDownloadFailed;
        return {ReplaceResult::Refused, {}, false, {Report(why)}};
    }

    // Renames never replace: an existing backup makes the backup step fail, and the running
    // executable then simply keeps its name instead of losing a copy.
    removeFile(pathInDirectory(m_location.directory, OldBackupName));
    const std::string running = pathInDirectory(m_location.directory, m_location.executableName);
    const std::string backup = running + ".bak";
    const bool movedAside = renameFileNoReplace(running, backup);

    const std::string installed = installedPath(m_downloadBuild);
    bool ok = renameFileNoReplace(target, installed);
    if (!ok)
        removeFile(target);
    if (ok && !makeExecutable(installed)) {
        removeFile(installed);
        ok = false;
    }
    if (ok && !m_starter.startDetached(installed, m_location.directory)) {
        removeFile(installed);
        ok = false;
    }
    if (ok)
        return {ReplaceResult::Started, installed, true, {}};

    // The user is never left without a program: the old one goes back under its own name.
    if (movedAside)
        renameFileNoReplace(backup, running);
    return {ReplaceResult::NotInstalled, {}, false, {Report(notices::UpdateNotInstalled)}};
}

} // namespace lorvane
