#pragma once

// A copy of the customer book once a day, at the first start of the day, into the folder "备份"
// beside it: "TolmUser-YYYY-MM-DD.db", the newest 14 kept. Each copy is checked before it takes
// its name, so a file of that name is always a whole, readable book.

#include "customers/file_book.h"
#include "platform/clock.h"

#include <string>

namespace lorvane {

enum class BackupResult {
    Made, // today's copy was written and checked
    AlreadyMade, // today's copy was there already
    Failed, // no copy for today; the live book is untouched and the program goes on
};

struct BackupOutcome {
    BackupResult result = BackupResult::Failed;
    std::string path; // today's copy (UTF-8)
    std::string reason; // why it failed
};

inline constexpr int BackupsKept = 14;

// The folder of the copies: "备份" beside the book file.
std::string backupFolder(const std::string& databasePath);
// The file name of a day's copy.
std::string backupFileName(const LocalTime& day);

// Makes today's copy of the open book unless there is one, then deletes the oldest copies beyond
// `keep`. A store that cannot be used gets no copy, and nothing is pruned. Only files named like
// a copy are ever deleted, and a copy is never written over. Never throws.
BackupOutcome backupDaily(FileBook& store, const Clock& clock, int keep = BackupsKept);

} // namespace lorvane
