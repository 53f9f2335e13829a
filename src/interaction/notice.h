#pragma once

// What the program tells the user. The catalogues hold notices as constants, written in this
// source's UTF-8 so that they read as the user sees them; they become GBK only when shown. A
// command hands back `Report`s, which point at their catalogue constant, so whoever shows them can
// still ask which notice it is, and carry the texts the notice's "%1" ... "%9" stand for.

#include "text/text.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace lorvane {

enum class MessageIcon { Information, Warning, Error, Question };

struct Notice {
    MessageIcon icon;
    std::string_view title;
    std::string_view text; // may hold "%1" ... "%9", replaced by a report's arguments
};

// One notice as a command produced it. The catalogue constant is referred to, not copied: its
// address is its identity (an inline constant has one address in the whole program).
class Report {
public:
    // NOLINTNEXTLINE(google-explicit-constructor): a notice is the report of itself
    Report(const Notice& notice)
        : m_notice(&notice)
    {
    }
    // `arguments` are GBK.
    Report(const Notice& notice, std::vector<Text> arguments)
        : m_notice(&notice)
        , m_arguments(std::move(arguments))
    {
    }

    const Notice& notice() const { return *m_notice; }
    bool is(const Notice& notice) const { return m_notice == &notice; }
    MessageIcon icon() const { return m_notice->icon; }
    const std::vector<Text>& arguments() const { return m_arguments; }

    // GBK, as shown.
    Text title() const;
    Text text() const;

private:
    const Notice* m_notice;
    std::vector<Text> m_arguments;
};

using Reports = std::vector<Report>;

// The notice's title and text in GBK, "%n" left as written.
Text noticeTitle(const Notice& notice);
Text noticeText(const Notice& notice);

// The notice's text in GBK with "%1" ... "%9" replaced by the arguments (GBK); a placeholder
// without an argument stays as written.
Text fillNoticeText(const Notice& notice, const std::vector<Text>& arguments);

} // namespace lorvane
