#include "interaction/notice.h"

#include "text/gbk.h"

namespace lorvane {

Text noticeTitle(const Notice& notice)
{
    return utf8ToGbk(notice.title);
}

Text noticeText(const Notice& notice)
{
    return utf8ToGbk(notice.text);
}

Text fillNoticeText(const Notice& notice, const std::vector<Text>& arguments)
{
    const Text pattern = noticeText(notice);
    Text out;
    out.reserve(pattern.size());
    // '%' and the digits lie below 0x40, so they are never the second byte of a GBK character;
    // the arguments are put in after the scan and never scanned again.
    for (std::size_t i = 0; i < pattern.size();) {
        const std::size_t length = charLengthAt(pattern, i);
        if (length == 1 && pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1'
            && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < arguments.size()) {
                out += arguments[index];
                i += 2;
                continue;
            }
        }
        out.append(pattern.view().substr(i, length));
        i += length;
    }
    return out;
}

Text Report::title() const
{
    return noticeTitle(*m_notice);
}

Text Report::text() const
{
    return m_arguments.empty() ? noticeText(*m_notice) : fillNoticeText(*m_notice, m_arguments);
}

} // namespace lorvane
