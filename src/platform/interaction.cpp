/*
 * Notices leave here converted from UTF-8 to GBK, either straight to a Prompter or as a Message to
 * be shown later. MessageLog stands in for real boxes by recording and answering at once. The
 * clock's reading becomes text through formatTimestamp.
 */
#include "platform/interaction.h"

#include "text/gbk.h"

#include <ctime>

namespace lorvane {

Text noticeTitle(const Notice& notice)
{
    return utf8ToGbk(notice.title);
}

Text noticeText(const Notice& notice)
{
    return utf8ToGbk(notice.text);
}

MessageAnswer showNotice(Prompter& prompter, const Notice& notice, MessageButtons buttons)
{
    return prompter.message(notice.icon, noticeTitle(notice), noticeText(notice), buttons);
}

Message messageOf(const Notice& notice)
{
    return {notice.icon, noticeTitle(notice), noticeText(notice)};
}

MessageAnswer MessageLog::message(MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons)
{
    messages.push_back({icon, title, text});
    // A YesNo box has no Ok button, so it is answered Yes; OkCancel gets Ok.
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

LocalTime SystemClock::now() const
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // std::tm counts years from 1900 and months from 0: 124 and 1 become 2024 and 2.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Text formatTimestamp(const LocalTime& t)
{
    return integerToText(t.year) + "/" + twoDigit(t.month) + "/" + twoDigit(t.day) + " " + twoDigit(t.hour)
        + ":" + twoDigit(t.minute) + ":" + twoDigit(t.second);
}

} // namespace lorvane
