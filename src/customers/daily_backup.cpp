#include "customers/daily_backup.h"

#include "customers/sqlite.h"
#include "platform/files.h"
#include "text/gbk.h"

#include <algorithm>
#include <new>

namespace lorvane {

namespace {

constexpr std::string_view Prefix = "TolmUser-";
constexpr std::string_view Suffix = ".db";

// "TolmUser-YYYY-MM-DD.db" and nothing else: the only files the pruning may delete.
bool isBackupName(std::string_view name)
{
    constexpr std::string_view Shape = "0000-00-00";
    if (name.size() != Prefix.size() + Shape.size() + Suffix.size() || name.substr(0, Prefix.size()) != Prefix
        || name.substr(name.size() - Suffix.size()) != Suffix)
        return false;
    const std::string_view date = name.substr(Prefix.size(), Shape.size());
    for (std::size_t i = 0; i < Shape.size(); ++i) {
        const bool digit = date[i] >= '0' && date[i] <= '9';
        if (Shape[i] == '-' ? date[i] != '-' : !digit)
            return false;
    }
    return true;
}

// The copy must read as a whole database before it may stand for the day.
bool passesQuickCheck(const std::string& path, std::string& reason)
{
    try {
        sqlite::Database copy(path, sqlite::OpenMode::ReadOnly);
        sqlite::Statement check(copy, "PRAGMA quick_check");
        if (check.step() && check.text(0) == "ok" && !check.step())
            return true;
        reason = "the copy failed its quick check";
    } catch (const sqlite::Error& e) {
        reason = e.what();
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    }
    return false;
}

// The reports of a failed step, in UTF-8 as the outcome carries its reason.
std::string reasonOf(const Status& failed)
{
    std::string reason;
    for (const Report& report : failed.reports())
        reason += (reason.empty() ? "" : "\n") + gbkToUtf8(report.text());
    return reason;
}

void pruneOldCopies(const std::string& folder, int keep)
{
    std::optional<std::vector<std::string>> names = listDirectory(folder);
    if (!names)
        return;
    std::vector<std::string> copies;
    for (std::string& name : *names) {
        if (isBackupName(name))
            copies.push_back(std::move(name));
    }
    // The date in the name sorts as text, oldest first.
    std::sort(copies.begin(), copies.end());
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1));
    for (std::size_t i = 0; i + kept < copies.size(); ++i)
        removeFile(pathInDirectory(folder, copies[i]));
}

} // namespace

std::string backupFolder(const std::string& databasePath)
{
    const std::size_t slash = lastPathSeparator(databasePath);
    if (slash == std::string::npos)
        return "备份";
    return databasePath.substr(0, slash + 1) + "备份";
}

std::string backupFileName(const LocalTime& day)
{
    return std::string(Prefix)
        + (integerToText(day.year) + "-" + twoDigit(day.month) + "-" + twoDigit(day.day)).bytes()
        + std::string(Suffix);
}

BackupOutcome backupDaily(FileBook& store, const Clock& clock, int keep)
{
    BackupOutcome outcome;
    try {
        // A book the store refused is never copied: a copy of one (a table with columns missing,
        // say) would pass the copy's own check, stand for the day and push a good copy out of
        // the fourteen kept.
        if (const Status ready = store.usable(); !ready) {
            outcome.reason = reasonOf(ready);
            return outcome;
        }
        const std::string folder = backupFolder(store.filePath());
        outcome.path = pathInDirectory(folder, backupFileName(clock.now()));
        if (fileState(outcome.path) == FileState::Exists) {
            outcome.result = BackupResult::AlreadyMade;
            return outcome;
        }
        if (!makeDirectory(folder)) {
            outcome.reason = "cannot create the folder " + folder;
            return outcome;
        }
        // Written under a temporary name and renamed only once checked, so that a copy cut
        // short never counts as the day's copy.
        const std::string part = outcome.path + ".part";
        removeFile(part);
        const Status copied = store.backupInto(part);
        bool made = copied.ok();
        if (!made)
            outcome.reason = reasonOf(copied);
        else
            made = passesQuickCheck(part, outcome.reason);
        // Never over a copy that took the name meanwhile (a second start of the program): the
        // one already there is whole, and the one in hand is no better.
        if (made && !renameFileNoReplace(part, outcome.path)) {
            made = false;
            outcome.reason = "cannot rename the checked copy to " + outcome.path;
        }
        if (!made) {
            removeFile(part);
            return outcome;
        }
        outcome.result = BackupResult::Made;
        pruneOldCopies(folder, keep);
    } catch (const std::bad_alloc&) {
        outcome.result = BackupResult::Failed;
        outcome.reason = "out of memory";
    }
    return outcome;
}

} // namespace lorvane
