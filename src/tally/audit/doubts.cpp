#include "tally/audit/doubts.h"

#include "tally/audit/audit_rows.h"
#include "tally/audit/shape_doubts.h"
#include "tally/audit/slip_chars.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <limits>
#include <memory>
#include <optional>

namespace lorvane {

namespace {

using slipchars::CharSet;
using slipchars::Code;
using slipchars::codeOf;
using slipchars::isDigit;
using slipchars::isHalfDigit;
using slipchars::isWideDigit;
using slipchars::quoted;

bool isBlank(Code c)
{
    return c == ' ' || c == '\t' || c == 0xA1A1;
}

bool isLineEnd(Code c)
{
    return c == '\r' || c == '\n';
}

// What a character is to the walk over the slip.
enum class CharKind : std::uint8_t { Letter, Digit, WideDigit, Filler, LineEnd, NewLine, Each, Equals };

// The characters the doubts look for, in GBK.
struct Glyphs {
    Code each = codeOf(gbkText("各"));
    Code wideEquals = codeOf(gbkText("＝"));
    Code yuan = codeOf(gbkText("元"));
    Code kuai = codeOf(gbkText("块"));
    // Numerals as customers write amounts in words, plain and formal.
    CharSet numerals;
    // Words of the trade that stand among numbers and category words without being chat: the
    // amount keywords but 下 (as in 下单, 帮我下), the units, the verbs of betting and the names of the
    // kinds of bet.
    CharSet trade;
    // The amount keywords the tally always cuts after 各.
    CharSet fixedKeywords;
    // The words a customer states his total with, and the bytes they begin with.
    TextList totals;
    std::array<bool, 256> totalLeads{};
    // Punctuation that closes a phrase of chat.
    CharSet closers;
    // The kinds of the one-byte characters.
    std::array<CharKind, 256> byteKinds{};

    Glyphs()
    {
        numerals.addAll(gbkText("零〇一二三四五六七八九十百千万两壹贰叁肆伍陆柒捌玖拾佰仟"));
        fixedKeywords.addAll(gbkText("号数码买下压"));
        trade.addAll(gbkText("号数码买压押包各元块特平肖波"));
        closers.addAll(gbkText("：，。！？、:,!?"));
        for (int b = 0; b < 256; ++b) {
            const char one = static_cast<char>(b);
            CharKind& kind = byteKinds[static_cast<std::size_t>(b)];
            if (b == '\n')
                kind = CharKind::NewLine;
            else if (b == '\r')
                kind = CharKind::LineEnd;
            else if (b == '=')
                kind = CharKind::Equals;
            else if (isHalfDigit(static_cast<Code>(b)))
                kind = CharKind::Digit;
            else
                kind = isFiller(std::string_view(&one, 1), 0, 1) ? CharKind::Filler : CharKind::Letter;
        }
        for (const char* word : {"共计", "合计", "总共", "总计", "一共"})
            totals.push_back(gbkText(word));
        for (const Text& total : totals)
            totalLeads[static_cast<unsigned char>(total[0])] = true;
    }
};

const Glyphs& glyphs()
{
    static const Glyphs instance;
    return instance;
}

// The kind of a two-byte character, as isFiller sorts them: the symbol row and the full-width
// punctuation are fillers.
CharKind twoByteKind(const Glyphs& g, unsigned char lead, unsigned char trail)
{
    if (lead == 0xA1)
        return CharKind::Filler;
    if (lead == 0xA3) {
        if (trail >= 0xB0 && trail <= 0xB9)
            return CharKind::WideDigit;
        if (trail == 0xBD)
            return CharKind::Equals;
        const bool letter = (trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA);
        return letter ? CharKind::Letter : CharKind::Filler;
    }
    return (Code{lead} << 8 | trail) == g.each ? CharKind::Each : CharKind::Letter;
}

bool isNumeral(Code c)
{
    return isWideDigit(c) || glyphs().numerals.has(c);
}

// "按 01–24 " for a run of three or more, the numbers one by one otherwise; a long scatter is
// counted ("按 25 个号码").
Text numbersText(std::uint64_t mask)
{
    static const Text by = gbkText("按 ");
    static const Text dash = gbkText("–");
    static const Text many = gbkText(" 个号码");
    TextList parts;
    for (int n = 1; n <= 49;) {
        if (((mask >> (n - 1)) & 1U) == 0) {
            ++n;
            continue;
        }
        int last = n;
        while (last < 49 && ((mask >> last) & 1U) != 0)
            ++last;
        if (last - n >= 2) {
            parts.push_back(twoDigit(n) + dash + twoDigit(last));
        } else {
            for (int k = n; k <= last; ++k)
                parts.push_back(twoDigit(k));
        }
        n = last + 1;
    }
    if (parts.size() > 8)
        return by + integerToText(std::popcount(mask)) + many;
    Text out = by;
    for (const Text& part : parts)
        out += part + " ";
    return out;
}

// The numbers the each pass finds in a run of digits: every two digits in a row, a number not
// overlapping itself.
std::uint64_t numbersOfDigits(std::string_view digits)
{
    std::uint64_t mask = 0;
    int previous = -1;
    bool counted = false;
    for (std::size_t i = 1; i < digits.size(); ++i) {
        const int n = (digits[i - 1] - '0') * 10 + (digits[i] - '0');
        const bool overlaps = counted && previous == n;
        counted = n >= 1 && n <= 49 && !overlaps;
        previous = n;
        if (counted)
            mask |= std::uint64_t{1} << (n - 1);
    }
    return mask;
}

// The longest stretch of a slip a reason quotes; a longer one is cut with "…".
constexpr std::size_t QuotedBytes = 40;

class DoubtFinder {
public:
    DoubtFinder(const TallyAudit& audit, const DoubtWords& words);
    std::vector<Doubt> run();

private:
    using Found = PlacedDoubt;
    struct StatedTotal {
        std::size_t at;
        std::int32_t line;
        std::size_t row;
        Text word;
        std::int64_t value;
        std::int64_t countedBefore;
    };
    // A cursor over the rows of one kind, for slip bytes asked for in order.
    class RowCursor {
    public:
        RowCursor(const std::vector<AuditRow>& rows, bool remarks)
            : m_rows(rows)
            , m_remarks(remarks)
        {
        }
        // The row of the cursor's kind that holds this byte, or NoRow.
        std::size_t at(std::size_t pos)
        {
            while (m_next < m_rows.size() && (!ofKind(m_rows[m_next]) || m_rows[m_next].end <= pos))
                ++m_next;
            return m_next < m_rows.size() && m_rows[m_next].begin <= pos ? m_next : Doubt::NoRow;
        }

    private:
        bool ofKind(const AuditRow& row) const
        {
            // Pair bets inside an each bet stand for no text of their own here.
            return m_remarks ? row.kind == AuditKind::Bracket
                             : row.kind != AuditKind::Bracket && row.kind != AuditKind::Pair;
        }

        const std::vector<AuditRow>& m_rows;
        const bool m_remarks;
        std::size_t m_next = 0;
    };

    Code codeAt(std::size_t pos) const { return codeOf(m_slip, pos); }
    std::size_t lengthAt(std::size_t pos) const { return charLengthAt(m_slip, pos); }
    bool isFillerAt(std::size_t pos) const { return isFiller(m_slip, pos, lengthAt(pos)); }
    bool isKeyword(Code c) const { return m_keywords.has(c); }
    bool isTrade(Code c) const { return glyphs().trade.has(c) || m_userKeywords.has(c); }
    // The slip from `from` up to `to`, cut at a character start with "…" when too long.
    Text clip(std::size_t from, std::size_t to) const;
    // Where a run of the characters `keep` accepts ends, from `from`, within the line.
    template <typename Keep> std::size_t runEnd(std::size_t from, Keep keep, std::size_t most = 24) const;
    void add(DoubtKind kind, std::size_t at, std::int32_t firstLine, std::int32_t lastLine, std::size_t row,
        Text reason, Text word = {}, std::optional<SlipRewrite> rewrite = std::nullopt);
    // The amount after the 各 at `each` as the rules read it ("各50" for "各五十", "各 ５０"), where
    // it has one plain reading.
    std::optional<SlipRewrite> amountRewrite(std::size_t each) const;
    // "这一注没有计入" where the text belongs to no bet that counted, else "没有计入".
    Text uncounted(std::size_t row) const;

    void ridingWords(const AuditNote& note, std::size_t lineStart, std::int32_t line);
    void ridingOnTheLine(std::size_t phrase, std::size_t lineStart, std::int32_t line, std::size_t row);
    void ridingInLine(std::size_t lineStart, std::size_t lineEnd, std::size_t rowBegin, std::int32_t line,
        std::size_t row);
    void amountElsewhere(const AuditNote& note, std::size_t phraseStart, std::int32_t line);
    // `wordRun`: where the letters right before the 各 begin; `listWide`: the first full-width
    // digit of the list right before it.
    void atEach(std::size_t pos, std::int32_t line, std::size_t row, std::size_t wordRun, std::size_t listWide);
    void atEquals(std::size_t pos, std::int32_t line, std::size_t row, std::size_t digitRun, bool digitRunWide);
    std::optional<StatedTotal> statedTotal(std::size_t lineStart) const;
    void statedTotals(const std::vector<StatedTotal>& totals);

    const TallyAudit& m_audit;
    std::string_view m_slip;
    const DoubtWords& m_words;
    CharSet m_keywords; // the fixed ones and the user's
    CharSet m_userKeywords; // the user's that are not fixed ones
    RowCursor m_ridingRemarks;
    std::size_t m_ridingChecked = Doubt::NoRow; // the last bet whose own line was looked at
    std::size_t m_ridingLooked = 0; // how far the slip was looked at for riders
    std::vector<WordHit> m_hits;
    std::vector<Found> m_found;
};

DoubtFinder::DoubtFinder(const TallyAudit& audit, const DoubtWords& words)
    : m_audit(audit)
    , m_slip(audit.slip)
    , m_words(words)
    , m_ridingRemarks(audit.rows, true)
{
    // A keyword of the user's is a word of the trade, unless it is one of the fixed ones, whose
    // own place among the trade words is settled above.
    m_keywords = glyphs().fixedKeywords;
    for (const Text& keyword : splitText(words.keywordText, ".")) {
        for (std::size_t pos = 0; pos < keyword.size(); pos += charLengthAt(keyword, pos)) {
            const Code c = codeOf(keyword, pos);
            if (!glyphs().fixedKeywords.has(c))
                m_userKeywords.add(c);
            m_keywords.add(c);
        }
    }
}

Text DoubtFinder::clip(std::size_t from, std::size_t to) const
{
    static const Text ellipsis = gbkText("…");
    std::size_t end = from;
    while (end < to && end + lengthAt(end) - from <= QuotedBytes)
        end += lengthAt(end);
    return Text(m_slip.substr(from, end - from)) + (end < to ? ellipsis : Text());
}

template <typename Keep> std::size_t DoubtFinder::runEnd(std::size_t from, Keep keep, std::size_t most) const
{
    std::size_t pos = from;
    for (std::size_t n = 0; pos < m_slip.size() && n < most; ++n) {
        const Code c = codeAt(pos);
        if (isLineEnd(c) || !keep(c))
            break;
        pos += lengthAt(pos);
    }
    return pos;
}

void DoubtFinder::add(DoubtKind kind, std::size_t at, std::int32_t firstLine, std::int32_t lastLine,
    std::size_t row, Text reason, Text word, std::optional<SlipRewrite> rewrite)
{
    Doubt doubt;
    doubt.kind = kind;
    doubt.firstLine = firstLine;
    doubt.lastLine = std::max(firstLine, lastLine);
    doubt.row = row;
    doubt.reason = std::move(reason);
    doubt.word = std::move(word);
    doubt.rewrite = std::move(rewrite);
    m_found.push_back({at, std::move(doubt)});
}

std::optional<SlipRewrite> DoubtFinder::amountRewrite(std::size_t each) const
{
    std::size_t pos = each + lengthAt(each);
    while (pos < m_slip.size() && (isBlank(codeAt(pos)) || isKeyword(codeAt(pos))))
        pos += lengthAt(pos);
    const std::size_t end = runEnd(pos, [](Code c) { return isHalfDigit(c) || isNumeral(c); }, 12);
    if (end == pos)
        return std::nullopt;
    const std::string_view amount = m_slip.substr(pos, end - pos);
    Text digits = halfWidth(amount);
    if (digits.view().find_first_not_of("0123456789") != std::string_view::npos)
        digits = numeralDigits(amount);
    if (digits.empty() || (digits.view() == amount && pos == each + lengthAt(each)))
        return std::nullopt;
    return SlipRewrite{each, end, gbkText("各") + digits};
}

Text DoubtFinder::uncounted(std::size_t row) const
{
    static const Text thisBet = gbkText("这一注没有计入");
    static const Text notCounted = gbkText("没有计入");
    return row != Doubt::NoRow && m_audit.rows[row].counted() ? notCounted : thisBet;
}

// A bet's numbers begin on a line above its 各. Numbers from a line of numbers and category words
// are the customer's list going on; a category word or a number inside chat ("陈小姐", "马上到",
// "2024年") is not meant as a bet, and the tally counted it on this one.
void DoubtFinder::ridingWords(const AuditNote& note, std::size_t lineStart, std::int32_t line)
{
    const std::size_t first = m_found.size();
    std::size_t pos = lineStart;
    for (;;) {
        std::size_t end = pos;
        while (end < note.each && codeAt(end) != '\n')
            end += lengthAt(end);
        if (end >= note.each)
            break;
        std::size_t lineEnd = end;
        if (lineEnd > pos && m_slip[lineEnd - 1] == '\r')
            --lineEnd;
        ridingInLine(pos, lineEnd, m_audit.rows[note.row].begin, line, note.row);
        pos = end + 1;
        ++line;
    }
    for (std::size_t i = first; i < m_found.size(); ++i)
        m_found[i].doubt.lastLine = line;
}

// The same on the line of the 各: chat before the phrase that holds the 各 ("今晚的单子：鼠牛各20").
// The words of that phrase itself are the bet as written ("来个龙马各10").
void DoubtFinder::ridingOnTheLine(std::size_t phrase, std::size_t lineStart, std::int32_t line, std::size_t row)
{
    if (row == Doubt::NoRow || row == m_ridingChecked || m_audit.rows[row].kind != AuditKind::Each)
        return;
    m_ridingChecked = row;
    const std::size_t rowBegin = m_audit.rows[row].begin;
    const std::size_t from = std::max(lineStart, m_ridingLooked);
    if (phrase == std::string_view::npos || rowBegin >= phrase || from >= phrase)
        return;
    m_ridingLooked = phrase;
    // Most bets here are lists of numbers: nothing but digits, blanks and punctuation before the
    // phrase needs no closer look.
    bool letters = false;
    for (std::size_t pos = std::max<std::size_t>(from, rowBegin); pos < phrase && !letters; pos += lengthAt(pos))
        letters = !isFillerAt(pos) && !isDigit(codeAt(pos)) && !isTrade(codeAt(pos));
    if (letters)
        ridingInLine(from, phrase, rowBegin, line, row);
}

void DoubtFinder::ridingInLine(
    std::size_t lineStart, std::size_t lineEnd, std::size_t rowBegin, std::int32_t line, std::size_t row)
{
    static const Text inside = gbkText("里的");
    static const Text rode = gbkText("计入了下一注");
    static const Text andMore = gbkText("等");
    m_hits.clear();
    m_words.find(m_slip.substr(lineStart, lineEnd - lineStart), m_hits);
    std::size_t hit = 0;
    const auto hitAt = [&](std::size_t pos) {
        while (hit < m_hits.size() && lineStart + m_hits[hit].pos < pos)
            ++hit;
        return hit < m_hits.size() && lineStart + m_hits[hit].pos == pos ? &m_hits[hit] : nullptr;
    };
    const auto inRemark = [&](std::size_t pos) { return m_ridingRemarks.at(pos) != Doubt::NoRow; };

    for (std::size_t pos = lineStart; pos < lineEnd;) {
        if (isFillerAt(pos) || inRemark(pos)) {
            pos += lengthAt(pos);
            continue;
        }
        // One phrase: the characters up to the next blank, punctuation or remark. The figure of a
        // stated total ("合计10") is no number of the customer's either.
        const std::size_t phrase = pos;
        const std::string_view rest = m_slip.substr(pos, lineEnd - pos);
        const bool total = std::any_of(glyphs().totals.begin(), glyphs().totals.end(),
            [&](const Text& word) { return rest.substr(0, word.size()) == word; });
        bool chat = false;
        std::size_t items = 0;
        Text named;
        std::uint64_t numbers = 0;
        const auto take = [&](std::size_t from, std::size_t to, std::uint64_t mask) {
            if (++items <= 3)
                named += quoted(m_slip.substr(from, to - from));
            numbers |= mask;
        };
        while (pos < lineEnd && !isFillerAt(pos) && !inRemark(pos)) {
            if (const WordHit* word = hitAt(pos)) {
                if (pos >= rowBegin)
                    take(pos, pos + word->length, word->numbers);
                pos += std::max<std::size_t>(word->length, 1);
                continue;
            }
            const Code c = codeAt(pos);
            if (isHalfDigit(c)) {
                const std::size_t from = pos;
                while (pos < lineEnd && isHalfDigit(codeAt(pos)))
                    ++pos;
                // "2024年", "12月", "手机13800138000": a number glued to chat. Two digits at the end
                // of a word ("特码01") are the customer's number.
                bool gluedToChat = false;
                if (pos < lineEnd && !isFillerAt(pos) && !inRemark(pos) && hitAt(pos) == nullptr) {
                    const Code next = codeAt(pos);
                    gluedToChat = !isDigit(next) && !isTrade(next);
                }
                const std::uint64_t mask = numbersOfDigits(m_slip.substr(from, pos - from));
                if (mask != 0 && pos > rowBegin && (pos - from > 2 || gluedToChat || total))
                    take(from, pos, mask);
                continue;
            }
            if (!isWideDigit(c) && !isTrade(c))
                chat = true;
            pos += lengthAt(pos);
        }
        if (!chat || items == 0)
            continue;
        // The phrase with the colon or comma that closes it, as "陈小姐：".
        std::size_t end = pos;
        if (end < lineEnd && glyphs().closers.has(codeAt(end)) && !inRemark(end))
            end += lengthAt(end);
        Text reason = quoted(clip(phrase, end));
        reason += inside;
        reason += named;
        if (items > 3)
            reason += andMore;
        if (items == 1)
            reason += numbersText(numbers);
        add(DoubtKind::RidingWord, phrase, line, line, row, reason + rode);
    }
}

// The amount of a bet is not what follows its 各: the tally went on to the next digits it found,
// on this line or further down, or took the first number of a category word, and whatever stood
// between was read as nothing.
void DoubtFinder::amountElsewhere(const AuditNote& note, std::size_t phraseStart, std::int32_t line)
{
    const Glyphs& g = glyphs();
    const AuditRow& row = m_audit.rows[note.row];
    const std::size_t afterEach = note.each + lengthAt(note.each);
    const std::size_t amountAt = std::max(note.amountBegin, static_cast<std::uint32_t>(afterEach));

    // What the customer wrote after the 各 on its line, before the amount the tally took.
    std::size_t textEnd = afterEach;
    std::size_t shownFrom = std::string_view::npos, shownEnd = afterEach;
    bool blanks = false;
    std::int32_t amountLine = line;
    for (std::size_t pos = afterEach; pos < amountAt; pos += lengthAt(pos)) {
        const Code c = codeAt(pos);
        if (c == '\n')
            ++amountLine;
        if (amountLine != line || isLineEnd(c))
            continue;
        textEnd = pos + lengthAt(pos);
        if (isBlank(c)) {
            blanks = true;
        } else if (shownFrom != std::string_view::npos || !isKeyword(c)) {
            if (shownFrom == std::string_view::npos)
                shownFrom = pos;
            shownEnd = textEnd;
        }
    }

    Text reason;
    std::optional<SlipRewrite> rewrite;
    if (row.kind == AuditKind::NoNumber) {
        const std::size_t phraseEnd = runEnd(note.each, [&](Code) { return true; }, 20);
        std::size_t end = note.each;
        while (end < phraseEnd && !isFillerAt(end))
            end += lengthAt(end);
        reason = quoted(clip(phraseStart, end)) + gbkText("里的“各”前面没有号码，取了");
    } else {
        if (shownFrom != std::string_view::npos && isNumeral(codeAt(shownFrom))) {
            reason = gbkText("金额") + quoted(clip(shownFrom, shownEnd)) + gbkText("不是数字");
            rewrite = amountRewrite(note.each);
        } else if (shownFrom != std::string_view::npos) {
            reason = gbkText("“各”后面的") + quoted(clip(shownFrom, shownEnd)) + gbkText("不是金额");
        } else if (blanks && textEnd > afterEach) {
            reason = gbkText("“各”和金额之间有空格");
            rewrite = amountRewrite(note.each);
        } else {
            reason = gbkText("“各”后面没有金额");
        }
        reason += gbkText("，这一注取了");
    }

    if (amountLine != line)
        reason += gbkText("第 ") + integerToText(amountLine) + gbkText(" 行的 ");
    else if (note.amountFromWord)
        reason += quoted(m_slip.substr(note.amountBegin, note.amountEnd - note.amountBegin)) + gbkText("的 ");
    else
        reason += gbkText("后面的 ");
    if (note.amountFromWord) {
        reason += twoDigit(row.amount);
    } else {
        if (row.amount < 0)
            reason += "-";
        reason += clip(note.amountBegin, note.amountEnd);
    }
    reason += gbkText(" 作金额");

    // The bets between the amount and the end of this one were read as nothing.
    std::int32_t swallowedLine = amountLine;
    for (std::size_t pos = note.amountEnd; pos < row.end && pos < m_slip.size(); pos += lengthAt(pos)) {
        const Code c = codeAt(pos);
        if (c == '\n')
            ++swallowedLine;
        if (c == g.each) {
            if (swallowedLine == line)
                reason += gbkText("，后面的下注没有计入");
            else
                reason += gbkText("，第 ") + integerToText(swallowedLine) + gbkText(" 行的下注没有计入");
            break;
        }
    }
    add(DoubtKind::AmountElsewhere, note.each, line, row.lastLine, note.row, std::move(reason), {},
        std::move(rewrite));
}

// A 各 the tally did not read as written: an amount in words or full-width digits, an amount
// kept apart by blanks, a word before it that the tally does not know, full-width numbers before it.
void DoubtFinder::atEach(
    std::size_t pos, std::int32_t line, std::size_t row, std::size_t wordRun, std::size_t listWide)
{
    const Glyphs& g = glyphs();
    const AuditRow* holder = row != Doubt::NoRow ? &m_audit.rows[row] : nullptr;
    // The 各 of a bet the tally read with nothing counted, or a 各 the tally never read.
    const bool unread = holder == nullptr || holder->kind == AuditKind::Ignored
        || ((holder->kind == AuditKind::NoNumber || holder->kind == AuditKind::BadAmount) && holder->begin == pos);

    std::size_t amount = pos + lengthAt(pos);
    bool blanks = false;
    for (int n = 0; n < 6 && amount < m_slip.size(); ++n) {
        const Code c = codeAt(amount);
        if (isBlank(c))
            blanks = true;
        else if (!isKeyword(c))
            break;
        amount += lengthAt(amount);
    }
    const Code first = amount < m_slip.size() ? codeAt(amount) : 0;
    const bool inWords = isNumeral(first);
    const bool inDigits = isHalfDigit(first);

    if (inWords) {
        std::size_t end = runEnd(amount, isNumeral, 12);
        if (end < m_slip.size() && (codeAt(end) == g.yuan || codeAt(end) == g.kuai))
            end += lengthAt(end);
        add(DoubtKind::NotADigit, pos, line, line, row,
            gbkText("金额") + quoted(clip(amount, end)) + gbkText("不是数字，") + uncounted(row), {},
            amountRewrite(pos));
    } else if (inDigits && blanks && (holder == nullptr || holder->kind == AuditKind::Ignored)) {
        const std::size_t end = runEnd(amount, isHalfDigit, 12);
        add(DoubtKind::NotADigit, pos, line, line, row,
            quoted(clip(pos, end)) + gbkText("的“各”和金额之间有空格，") + uncounted(row), {}, amountRewrite(pos));
    } else if (inDigits) {
        // "鼠各10牛各10": the character right after an amount ends that amount and goes with it,
        // so a category word written there is read as part of the bet before, where it counts
        // nothing.
        const std::size_t after = runEnd(amount, isHalfDigit, std::numeric_limits<std::size_t>::max());
        // A bet of its own: the word and what follows it up to a 各, with no blank between.
        bool bet = false;
        for (std::size_t at = after, n = 0; at < m_slip.size() && n < 24 && !isFillerAt(at); at += lengthAt(at), ++n) {
            if (codeAt(at) == g.each) {
                bet = at > after;
                break;
            }
        }
        if (bet && !isDigit(codeAt(after)) && !isTrade(codeAt(after))) {
            m_hits.clear();
            m_words.find(m_slip.substr(after, std::min<std::size_t>(m_slip.size() - after, 8)), m_hits);
            if (!m_hits.empty() && m_hits.front().pos == 0)
                add(DoubtKind::GluedWord, after, line, line, row,
                    quoted(m_slip.substr(after, m_hits.front().length)) + gbkText("紧跟在金额后面，没有计入"));
        }
    }

    if ((inWords || inDigits) && unread && wordRun != std::string_view::npos) {
        // The word as written, without the amount keywords around it ("买家禽" is 家禽).
        std::size_t from = wordRun, to = wordRun;
        for (std::size_t at = wordRun; at < pos; at += lengthAt(at)) {
            if (isKeyword(codeAt(at))) {
                if (from == at)
                    from = at + lengthAt(at);
            } else {
                to = at + lengthAt(at);
            }
        }
        if (from < to) {
            const std::string_view word = m_slip.substr(from, to - from);
            m_hits.clear();
            m_words.find(word, m_hits);
            if (m_hits.empty())
                add(DoubtKind::UnknownWord, from, line, line, row,
                    quoted(word) + gbkText("不是统计认识的词，") + uncounted(row), Text(word));
        }
    }

    if (listWide != std::string_view::npos) {
        std::size_t end = listWide;
        for (std::size_t at = listWide; at < pos; at += lengthAt(at))
            if (isDigit(codeAt(at)))
                end = at + lengthAt(at);
        add(DoubtKind::NotADigit, listWide, line, line, row,
            quoted(clip(listWide, end)) + gbkText("是全角写的，") + uncounted(row), {},
            SlipRewrite{listWide, end, halfWidth(m_slip.substr(listWide, end - listWide))});
    }
}

// "01＝58", "０５=１００", "02=五十": a pair bet the pair pattern cannot see.
void DoubtFinder::atEquals(
    std::size_t pos, std::int32_t line, std::size_t row, std::size_t digitRun, bool digitRunWide)
{
    if (digitRun == std::string_view::npos)
        return;
    const bool wideEquals = codeAt(pos) == glyphs().wideEquals;
    const std::size_t after = pos + lengthAt(pos);
    bool wide = digitRunWide || wideEquals, words = false;
    const std::size_t end = runEnd(after, [&](Code c) {
        if (isHalfDigit(c))
            return true;
        wide = wide || isWideDigit(c);
        words = words || (isNumeral(c) && !isWideDigit(c));
        return isNumeral(c);
    }, 12);
    if (end == after || (!wide && !words))
        return;
    static const Text thisBet = gbkText("这一注没有计入");
    const Text what = wide ? gbkText("是全角写的，") : gbkText("的金额不是数字，");
    // "０５＝１００" is 05=100 and "02=五十" is 02=50 to any reader.
    std::optional<SlipRewrite> rewrite;
    const Text number = halfWidth(m_slip.substr(digitRun, pos - digitRun));
    Text amount = halfWidth(m_slip.substr(after, end - after));
    if (amount.view().find_first_not_of("0123456789") != std::string_view::npos)
        amount = numeralDigits(m_slip.substr(after, end - after));
    if (number.size() == 2 && number.view().find_first_not_of("0123456789") == std::string_view::npos
        && !amount.empty())
        rewrite = SlipRewrite{digitRun, end, number + "=" + amount};
    add(DoubtKind::NotADigit, digitRun, line, line, row, quoted(clip(digitRun, end)) + what + thisBet, {},
        std::move(rewrite));
}

// "合计 50", "共计：50元" on a line of its own.
std::optional<DoubtFinder::StatedTotal> DoubtFinder::statedTotal(std::size_t lineStart) const
{
    const Glyphs& g = glyphs();
    std::size_t pos = lineStart;
    while (pos < m_slip.size() && isBlank(codeAt(pos)))
        pos += lengthAt(pos);
    if (pos >= m_slip.size() || !g.totalLeads[static_cast<unsigned char>(m_slip[pos])])
        return std::nullopt;
    const std::string_view rest = m_slip.substr(pos);
    const auto word = std::find_if(g.totals.begin(), g.totals.end(),
        [&](const Text& total) { return rest.substr(0, total.size()) == total; });
    if (word == g.totals.end())
        return std::nullopt;
    StatedTotal total{pos, 0, Doubt::NoRow, *word, 0, 0};
    pos += word->size();
    while (pos < m_slip.size() && !isLineEnd(codeAt(pos)) && isFillerAt(pos))
        pos += lengthAt(pos);
    int digits = 0;
    for (; pos < m_slip.size() && isDigit(codeAt(pos)); pos += lengthAt(pos)) {
        const Code c = codeAt(pos);
        if (++digits > 15)
            return std::nullopt;
        total.value = total.value * 10 + static_cast<std::int64_t>(isHalfDigit(c) ? c - '0' : c - 0xA3B0);
    }
    if (digits == 0)
        return std::nullopt;
    if (pos < m_slip.size() && (codeAt(pos) == g.yuan || codeAt(pos) == g.kuai))
        pos += lengthAt(pos);
    while (pos < m_slip.size() && !isLineEnd(codeAt(pos)) && isFillerAt(pos))
        pos += lengthAt(pos);
    if (pos < m_slip.size() && !isLineEnd(codeAt(pos)))
        return std::nullopt;
    return total;
}

// A total may close the whole slip, close a part of it after an earlier total, run on from the
// start, or head the part below it: any of these that agrees is the customer's own sum.
void DoubtFinder::statedTotals(const std::vector<StatedTotal>& totals)
{
    const std::int64_t whole = summarise(m_audit).sum;
    for (std::size_t i = 0; i < totals.size(); ++i) {
        const StatedTotal& t = totals[i];
        const std::int64_t previous = i > 0 ? totals[i - 1].countedBefore : 0;
        const std::int64_t next = i + 1 < totals.size() ? totals[i + 1].countedBefore : whole;
        const std::int64_t part = t.countedBefore - previous;
        if (t.value == part || t.value == t.countedBefore || t.value == whole || t.value == next - t.countedBefore)
            continue;
        const std::int64_t counted = part != 0 ? part : whole;
        add(DoubtKind::StatedTotal, t.at, t.line, t.line, t.row,
            gbkText("客户写的") + t.word + " " + integerToText(t.value) + gbkText("，统计出 ")
                + integerToText(counted));
    }
}

std::vector<Doubt> DoubtFinder::run()
{
    constexpr std::size_t None = std::string_view::npos;
    const Glyphs& g = glyphs();
    const std::vector<AuditRow>& rows = m_audit.rows;
    const std::vector<AuditNote>& notes = m_audit.notes;
    RowCursor holders(rows, false);

    // What the walk stops for besides the characters it looks at: the next bet whose numbers begin
    // above its 各, the next 各 whose amount stands apart, the next remark.
    std::size_t nextRiding = 0, nextApart = 0, nextRemark = 0;
    std::size_t ridingAt = None, apartAt = None, remarkFrom = None, remarkTo = None;
    const auto findRiding = [&] {
        while (nextRiding < notes.size() && !notes[nextRiding].numbersAbove)
            ++nextRiding;
        ridingAt = nextRiding < notes.size() ? rows[notes[nextRiding].row].begin : None;
    };
    const auto findApart = [&] {
        while (nextApart < notes.size() && !notes[nextApart].amountApart && !notes[nextApart].amountFromWord)
            ++nextApart;
        apartAt = nextApart < notes.size() ? notes[nextApart].each : None;
    };
    const auto findRemark = [&](std::size_t pos) {
        while (nextRemark < rows.size() && (rows[nextRemark].kind != AuditKind::Bracket || rows[nextRemark].end <= pos))
            ++nextRemark;
        remarkFrom = nextRemark < rows.size() ? rows[nextRemark].begin : None;
        remarkTo = nextRemark < rows.size() ? rows[nextRemark].end : None;
    };
    findRiding();
    findApart();
    findRemark(0);
    std::size_t stop = std::min({ridingAt, apartAt, remarkFrom});

    std::int32_t line = 1;
    std::size_t lineStart = 0;
    std::vector<StatedTotal> totals;
    std::size_t summed = 0;
    std::int64_t countedBefore = 0;
    const auto atLineStart = [&] {
        while (summed < rows.size() && rows[summed].begin < lineStart) {
            if (rows[summed].counted())
                countedBefore += rows[summed].sum();
            ++summed;
        }
        std::optional<StatedTotal> total = statedTotal(lineStart);
        if (!total)
            return;
        findRemark(total->at);
        stop = std::min({ridingAt, apartAt, remarkFrom});
        if (total->at >= remarkFrom)
            return;
        total->line = line;
        total->row = holders.at(total->at);
        total->countedBefore = countedBefore;
        totals.push_back(std::move(*total));
    };
    atLineStart();

    // The runs that reach up to the character at hand: non-blank characters (a phrase), letters
    // and words without digits, digits, and the first full-width digit of a list of digits, blanks
    // and punctuation.
    std::size_t phrase = None, wordRun = None, digitRun = None, listWide = None;
    bool digitRunWide = false;
    const auto breakRuns = [&] {
        phrase = wordRun = digitRun = listWide = None;
        digitRunWide = false;
    };

    const char* const bytes = m_slip.data();
    const std::size_t size = m_slip.size();
    for (std::size_t pos = 0; pos < size;) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        std::size_t length = 1;
        CharKind kind = g.byteKinds[lead];
        if (lead >= 0x80 && pos + 1 < size) {
            length = 2;
            kind = twoByteKind(g, lead, static_cast<unsigned char>(bytes[pos + 1]));
        }
        if (kind == CharKind::NewLine) {
            ++line;
            lineStart = pos + 1;
            breakRuns();
            atLineStart();
            pos += length;
            continue;
        }
        bool apartEach = false;
        if (pos >= stop) {
            while (pos >= ridingAt) {
                ridingWords(notes[nextRiding], lineStart, line);
                ++nextRiding;
                findRiding();
            }
            if (pos >= remarkTo)
                findRemark(pos);
            const bool inRemark = pos >= remarkFrom;
            while (!inRemark && pos >= apartAt) {
                if (apartAt == pos) {
                    amountElsewhere(notes[nextApart], phrase == None ? pos : phrase, line);
                    apartEach = true;
                }
                ++nextApart;
                findApart();
            }
            stop = std::min({ridingAt, apartAt, remarkFrom});
            if (inRemark) {
                breakRuns();
                pos += length;
                continue;
            }
        }

        switch (kind) {
        case CharKind::Each: {
            if (phrase == None)
                phrase = pos;
            const std::size_t holder = holders.at(pos);
            ridingOnTheLine(phrase, lineStart, line, holder);
            if (!apartEach)
                atEach(pos, line, holder, wordRun, listWide);
            wordRun = digitRun = listWide = None;
            digitRunWide = false;
            break;
        }
        case CharKind::Equals:
            atEquals(pos, line, holders.at(pos), digitRun, digitRunWide);
            [[fallthrough]];
        case CharKind::Filler:
            phrase = wordRun = digitRun = None;
            digitRunWide = false;
            break;
        case CharKind::LineEnd:
            breakRuns();
            break;
        case CharKind::Digit:
        case CharKind::WideDigit:
            if (phrase == None)
                phrase = pos;
            wordRun = None;
            if (digitRun == None)
                digitRun = pos;
            if (kind == CharKind::WideDigit) {
                digitRunWide = true;
                if (listWide == None)
                    listWide = pos;
            }
            break;
        case CharKind::Letter:
        case CharKind::NewLine:
            if (phrase == None)
                phrase = pos;
            if (wordRun == None)
                wordRun = pos;
            digitRun = listWide = None;
            digitRunWide = false;
            break;
        }
        pos += length;
    }
    statedTotals(totals);
    findShapeDoubts(m_audit, m_words, m_found);

    std::stable_sort(m_found.begin(), m_found.end(), [](const Found& a, const Found& b) {
        return a.doubt.firstLine != b.doubt.firstLine ? a.doubt.firstLine < b.doubt.firstLine : a.at < b.at;
    });
    std::vector<Doubt> doubts;
    doubts.reserve(m_found.size());
    for (Found& found : m_found)
        doubts.push_back(std::move(found.doubt));
    return doubts;
}

} // namespace

DoubtWords tableWords(int year, std::string_view keywordText, const TaughtWords& taught)
{
    DoubtWords words;
    words.keywordText = Text(keywordText);
    // The very table the tally counted with, so that a taught word is a word it knows.
    std::shared_ptr<const CategoryTable> table = taught.empty()
        ? std::shared_ptr<const CategoryTable>(&categoryTableFor(year), [](const CategoryTable*) {})
        : categoryTableFor(year, taught);
    words.find = [table](std::string_view text, std::vector<WordHit>& hits) {
        const std::vector<CategoryRow>& rows = table->rows();
        for (const CategoryHit& hit : categoryHits(text, *table)) {
            const CategoryRow& row = rows[hit.row];
            std::uint64_t numbers = 0;
            for (int n : row.numbers)
                numbers |= std::uint64_t{1} << (n - 1);
            hits.push_back({hit.pos, row.word.size(), numbers});
        }
    };
    return words;
}

std::vector<Doubt> findDoubts(const TallyAudit& audit, const DoubtWords& words)
{
    return DoubtFinder(audit, words).run();
}

bool anyRewrite(const std::vector<Doubt>& doubts)
{
    return std::any_of(doubts.begin(), doubts.end(), [](const Doubt& d) { return d.rewrite.has_value(); });
}

Text rewrittenSlip(std::string_view slip, const std::vector<Doubt>& doubts)
{
    std::vector<const SlipRewrite*> rewrites;
    for (const Doubt& doubt : doubts)
        if (doubt.rewrite && doubt.rewrite->begin <= doubt.rewrite->end && doubt.rewrite->end <= slip.size())
            rewrites.push_back(&*doubt.rewrite);
    std::stable_sort(rewrites.begin(), rewrites.end(),
        [](const SlipRewrite* a, const SlipRewrite* b) { return a->begin < b->begin; });
    Text out;
    out.reserve(slip.size());
    std::size_t done = 0;
    for (const SlipRewrite* rewrite : rewrites) {
        if (rewrite->begin < done)
            continue;
        out += Text(slip.substr(done, rewrite->begin - done));
        out += rewrite->text;
        done = rewrite->end;
    }
    out += Text(slip.substr(done));
    return out;
}

} // namespace lorvane
