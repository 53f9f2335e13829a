#include "tally/slip_sender.h"

#include "text/gbk.h"

#include <algorithm>
#include <vector>

namespace lorvane {

namespace {

constexpr std::size_t MaxNameBytes = 16;
// A name alone on its line is the weakest sign of a name; a longer line is a sentence.
constexpr std::size_t MaxAloneNameBytes = 8;

const Text& eachText()
{
    static const Text text = gbkText("各");
    return text;
}

const Text& wideColon()
{
    static const Text text = gbkText("：");
    return text;
}

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.size() - at >= prefix.size() && s.substr(at, prefix.size()) == prefix;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the blank that starts at `at`: a space, a tab or a full-width space; 0 for none.
std::size_t blankAt(std::string_view s, std::size_t at)
{
    if (at >= s.size())
        return 0;
    if (s[at] == ' ' || s[at] == '\t')
        return 1;
    if (static_cast<unsigned char>(s[at]) == 0xA1 && at + 1 < s.size()
        && static_cast<unsigned char>(s[at + 1]) == 0xA1)
        return 2;
    return 0;
}

std::size_t skipBlanks(std::string_view s, std::size_t at, bool lineBreaksToo)
{
    while (at < s.size()) {
        if (const std::size_t blank = blankAt(s, at); blank > 0)
            at += blank;
        else if (lineBreaksToo && (s[at] == '\r' || s[at] == '\n'))
            ++at;
        else
            break;
    }
    return at;
}

// The line's end without the blanks before it.
std::size_t trimmedEnd(std::string_view s, std::size_t begin, std::size_t end)
{
    // Blanks are found walking forward, so that a trail byte is never taken for a space.
    std::size_t lastText = begin;
    for (std::size_t i = begin; i < end;) {
        const std::size_t blank = blankAt(s, i);
        if (blank > 0) {
            i += blank;
        } else {
            i += charLengthAt(s, i);
            lastText = i;
        }
    }
    return std::min(lastText, end);
}

// "9:03", "21:03", "21:03:05".
bool isTime(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && i < 2 && isDigit(t[i]))
        ++i;
    if (i == 0)
        return false;
    for (int part = 0; part < 2 && i < t.size(); ++part) {
        if (t[i] != ':' || t.size() - i < 3 || !isDigit(t[i + 1]) || !isDigit(t[i + 2]))
            return false;
        i += 3;
    }
    return i == t.size() && t.size() >= 4;
}

// "2026/12/18", "12-18", "2026.12.18".
bool isDate(std::string_view t)
{
    bool digit = false;
    bool separator = false;
    for (const char c : t) {
        if (isDigit(c))
            digit = true;
        else if (c == '/' || c == '-' || c == '.')
            separator = true;
        else
            return false;
    }
    return digit && separator;
}

// The blank-separated word that ends at `end`, as [begin, end); begin == end when there is none.
std::size_t lastWordBegin(std::string_view s, std::size_t begin, std::size_t end)
{
    std::size_t wordBegin = begin;
    for (std::size_t i = begin; i < end;) {
        if (const std::size_t blank = blankAt(s, i); blank > 0) {
            i += blank;
            wordBegin = i;
        } else {
            i += charLengthAt(s, i);
        }
    }
    return std::min(wordBegin, end);
}

bool hasBlank(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); i += charLengthAt(name, i)) {
        if (blankAt(name, i) > 0)
            return true;
    }
    return false;
}

// Nothing the tally reads and no sign of a sentence: no digit, =, 各 or blank, no ASCII punctuation
// and no character of GBK's symbol rows (full-width punctuation, digits and signs).
bool looksLikeName(std::string_view name, std::size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes)
        return false;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = charLengthAt(name, i);
        const auto lead = static_cast<unsigned char>(name[i]);
        if (length == 1) {
            const bool letter = (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z');
            if (!letter && lead != '_')
                return false;
        } else if ((lead >= 0xA1 && lead <= 0xA9) || name.substr(i, length) == eachText()) {
            return false;
        }
        i += length;
    }
    return true;
}

bool hasCategoryWord(std::string_view name, const DoubtWords& words)
{
    if (!words.find)
        return false;
    std::vector<WordHit> hits;
    words.find(name, hits);
    return !hits.empty();
}

enum class Form { Alone, Colon, Time };

// [begin, end) is the time a message was sent, perhaps after its date.
bool isStamp(std::string_view s, std::size_t begin, std::size_t end)
{
    const std::size_t timeBegin = lastWordBegin(s, begin, end);
    if (!isTime(s.substr(timeBegin, end - timeBegin)))
        return false;
    if (timeBegin == begin)
        return true;
    const std::size_t dateEnd = trimmedEnd(s, begin, timeBegin);
    return lastWordBegin(s, begin, dateEnd) == begin && isDate(s.substr(begin, dateEnd - begin));
}

// The end of a name written before a colon, the colon left out.
std::size_t withoutColon(std::string_view s, std::size_t begin, std::size_t end)
{
    if (end > begin && s[end - 1] == ':')
        return trimmedEnd(s, begin, end - 1);
    if (end - begin >= wideColon().size() && s.substr(end - wideColon().size(), wideColon().size()) == wideColon())
        return trimmedEnd(s, begin, end - wideColon().size());
    return end;
}

} // namespace

SlipSender slipSender(std::string_view slip, const TextList& names, const DoubtWords& words)
{
    const std::size_t start = skipBlanks(slip, 0, true);
    std::size_t lineEnd = start;
    while (lineEnd < slip.size() && slip[lineEnd] != '\r' && slip[lineEnd] != '\n')
        ++lineEnd;
    std::size_t nextLine = lineEnd;
    if (nextLine < slip.size() && slip[nextLine] == '\r')
        ++nextLine;
    if (nextLine < slip.size() && slip[nextLine] == '\n')
        ++nextLine;
    const std::size_t textEnd = trimmedEnd(slip, start, lineEnd);

    Form form = Form::Alone;
    std::size_t nameEnd = textEnd;
    std::size_t length = nextLine;
    // "陈姐 21:03", "陈姐 2026/12/18 21:03": the time, then perhaps a date, before it.
    if (const std::size_t timeBegin = lastWordBegin(slip, start, textEnd);
        timeBegin > start && isTime(slip.substr(timeBegin, textEnd - timeBegin))) {
        std::size_t before = trimmedEnd(slip, start, timeBegin);
        if (const std::size_t dateBegin = lastWordBegin(slip, start, before);
            dateBegin > start && isDate(slip.substr(dateBegin, before - dateBegin)))
            before = trimmedEnd(slip, start, dateBegin);
        form = Form::Time;
        nameEnd = withoutColon(slip, start, before);
    } else {
        for (std::size_t i = start; i < textEnd; i += charLengthAt(slip, i)) {
            const std::size_t colon = slip[i] == ':' ? 1 : startsWith(slip, i, wideColon()) ? wideColon().size() : 0;
            if (colon == 0)
                continue;
            form = Form::Colon;
            nameEnd = trimmedEnd(slip, start, i);
            // Bets on the colon's own line keep their line; the name and its colon go.
            const std::size_t after = skipBlanks(slip, i + colon, false);
            if (after < textEnd && !isStamp(slip, after, textEnd))
                length = after;
            break;
        }
    }

    const std::string_view name = slip.substr(start, nameEnd - start);
    // Something must follow: a name with nothing after it is the whole message.
    const std::size_t rest = skipBlanks(slip, length, true);
    if (name.empty() || rest >= slip.size() || hasBlank(name))
        return {};
    // "龙马⏎各10", "龙马：各10": the line is the first half of a bet.
    if (startsWith(slip, rest, eachText()))
        return {};
    if (std::find(names.begin(), names.end(), Text(name)) != names.end())
        return {Text(name), true, length};
    const bool alone = form == Form::Alone;
    if (!looksLikeName(name, alone ? MaxAloneNameBytes : MaxNameBytes) || (alone && hasCategoryWord(name, words)))
        return {};
    return {Text(name), false, length};
}

Text withoutSender(std::string_view slip, const SlipSender& sender)
{
    if (!sender.known || sender.length > slip.size())
        return Text(slip);
    return Text(slip.substr(sender.length));
}

bool hasBetLikeRun(std::string_view text, std::string_view keywordText)
{
    const TextList keywords = splitText(keywordText, ".");
    for (std::size_t i = 0; i < text.size(); i += charLengthAt(text, i)) {
        if (isDigit(text[i])) {
            if (i + 2 < text.size() && text[i + 1] == '=' && isDigit(text[i + 2]))
                return true;
            continue;
        }
        if (!startsWith(text, i, eachText()))
            continue;
        std::size_t at = i + eachText().size();
        for (const Text& keyword : keywords) {
            if (!keyword.empty() && startsWith(text, at, keyword)) {
                at += keyword.size();
                break;
            }
        }
        if (at < text.size() && text[at] == '-')
            ++at;
        if (at < text.size() && isDigit(text[at]))
            return true;
    }
    return false;
}

} // namespace lorvane
