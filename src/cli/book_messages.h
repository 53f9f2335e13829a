#pragma once

// What `lorvane book` and its draw actions say on standard error, one "lorvane book: ..." a line,
// and the exit status each kind of message ends with.

#include "cli/tally_command.h"
#include "interaction/notice.h"
#include "text/gbk.h"

#include <cstdio>
#include <string>

namespace lorvane::cli {

// Arguments the book cannot take: the message and the usage, exit status 2.
inline int bookUsageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "lorvane book: %s\n\n%s", message.c_str(), usageText());
    return 2;
}

inline int bookFailure(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "lorvane book: %s\n", message.c_str());
    return 1;
}

// Each report on its own line, as the window would show its text; the line breaks inside a notice
// become the tool's own. Also what a book that opened still had to say (an address that lowers the
// check of the server, a name held twice).
inline void bookWarnings(std::FILE* err, const Reports& reports)
{
    for (const Report& report : reports)
        std::fprintf(err, "lorvane book: %s\n", gbkToUtf8(replaceAll(report.text(), "\r\n", "\n")).c_str());
}

// The reports of a failed step, exit status 1.
inline int bookReportedFailure(std::FILE* err, const Reports& reports)
{
    bookWarnings(err, reports);
    return 1;
}

} // namespace lorvane::cli
