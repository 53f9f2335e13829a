#include "tally/audit/shape_doubts.h"

#include "tally/audit/audit_rows.h"
#include "tally/audit/slip_chars.h"
#include "text/gbk.h"

#include <algorithm>
#include <cstdint>

namespace lorvane {

namespace {

using slipchars::CharSet;
using slipchars::Code;
using slipchars::isHalfDigit;
using slipchars::isWideDigit;
using slipchars::quoted;
using slipchars::WideZero;

using slipchars::codeOf;

// The code of the one character of a UTF-8 literal.
Code codeOfUtf8(const char* utf8)
{
    return codeOf(gbkText(utf8));
}

// What a run of the slip is to a bet.
enum class Tok : std::uint8_t {
    Word, // a category word
    Digits, // ASCII digits
    Wide, // full-width digits
    Numeral, // Chinese numerals
    Each, // 各
    Equals, // = or ＝
    Unit, // 元 块 米
    Per, // 每个, 每注, 每样, 每
    Hao, // 号
    Range, // - ～ ~ 到 至 －
    Blank, // blanks, full-width ones too
    Sep, // the punctuation customers list numbers with: . , ， 、 / ; and full-width forms
    Colon, // ： :
    Trade, // words of the trade that stand among the numbers of a bet: 特 码 平 肖 波 …
    Letter, // anything else: chat
    Other, // other punctuation, and remarks the filter drops
};

struct Token {
    Tok kind = Tok::Other;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

struct Marks {
    Code each = codeOfUtf8("各");
    Code wideEquals = codeOfUtf8("＝");
    Code mei = codeOfUtf8("每");
    Code hao = codeOfUtf8("号");
    CharSet perFollowers{"个注样"};
    CharSet units{"元块米"};
    CharSet ranges{"～到至－—"};
    CharSet seps{"，、／；．"};
    CharSet colons{"："};
    CharSet wideBlank{"　"};
    CharSet trade{"特码数买下压押包平肖波注"};
    CharSet numerals{"零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟"};
    TextList corrections{gbkText("更正"), gbkText("改"), gbkText("取消"), gbkText("不要"), gbkText("退")};
    TextList repeats{gbkText("同上"), gbkText("照旧"), gbkText("一样"), gbkText("照上"), gbkText("同前")};
    TextList totals{gbkText("共计"), gbkText("合计"), gbkText("总共"), gbkText("总计"), gbkText("一共")};
    // The characters a line must hold for any doubt of the shapes to be possible: the first
    // characters of the correction, repeat and total words, 每, 号, the range words and the halves
    // of a compound word read apart.
    CharSet lineWordStarts{"改更取要退同照样共计"};
    CharSet compoundHalves{"单双大小"};
    CharSet wordDigitFollowers{"尾头合"};
};

const Marks& marks()
{
    static const Marks instance;
    return instance;
}

// The number a run of at most two ASCII digits stands for.
int smallNumber(std::string_view digits)
{
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// Disjoint, sorted stretches of the slip: the ones counted bets took.
class Stretches {
public:
    void add(std::size_t begin, std::size_t end) { m_all.push_back({begin, end}); }
    void close()
    {
        // The rows come in slip order but for a pair bet inside an each bet.
        if (!std::is_sorted(m_all.begin(), m_all.end()))
            std::sort(m_all.begin(), m_all.end());
        std::vector<std::pair<std::size_t, std::size_t>> merged;
        for (const auto& s : m_all) {
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        m_all = std::move(merged);
    }
    bool covers(std::size_t pos) const
    {
        auto it = std::upper_bound(m_all.begin(), m_all.end(), std::make_pair(pos, std::size_t(-1)));
        return it != m_all.begin() && pos < std::prev(it)->second;
    }
    // Whether any byte of [begin, end) is covered.
    bool touches(std::size_t begin, std::size_t end) const
    {
        auto it = std::upper_bound(m_all.begin(), m_all.end(), std::make_pair(begin, std::size_t(-1)));
        if (it != m_all.begin() && begin < std::prev(it)->second)
            return true;
        return it != m_all.end() && it->first < end;
    }

    // The same for stretches asked about in slip order: `hint` is where the search of the last
    // call ended, so a walk over the slip's lines costs one pass over the stretches.
    bool touchesFrom(std::size_t& hint, std::size_t begin, std::size_t end) const
    {
        while (hint < m_all.size() && m_all[hint].second <= begin)
            ++hint;
        return hint < m_all.size() && m_all[hint].first < end;
    }

private:
    std::vector<std::pair<std::size_t, std::size_t>> m_all;
};

class ShapeFinder {
public:
    ShapeFinder(const TallyAudit& audit, const DoubtWords& words, std::vector<PlacedDoubt>& found);
    void run();

private:
    std::string_view text(const Token& t) const { return m_slip.substr(t.begin, t.end - t.begin); }
    std::string_view span(std::size_t begin, std::size_t end) const
    {
        return m_slip.substr(begin, end - begin);
    }
    bool doubtedIn(std::size_t begin, std::size_t end) const;
    void add(DoubtKind kind, std::size_t at, Text reason, std::optional<SlipRewrite> rewrite = std::nullopt);
    // "，“07”按后面那一注的金额计入了" where a counted bet took the run as one of its numbers.
    Text riddenInto(const Token& number);

    // Whether the line at hand holds anything a doubt of the shapes could be about. Most lines of
    // a slip are bets written the usual way; they are passed after one look at their characters,
    // without their category words being looked up.
    bool needsLook() const;
    void tokenize(std::size_t lineStart, std::size_t lineEnd);
    std::size_t listStart(std::size_t each) const;
    bool isListToken(std::size_t i) const;
    // The first token after `i` that is not a blank, or the token count.
    std::size_t skipBlanks(std::size_t i) const;

    void pairs();
    void eachBets();
    void listOfBet(std::size_t first, std::size_t each, std::size_t amountEnd);
    void withoutEach();
    void amountAfterHao();
    void timesRiding();
    void lineWords();
    void lineTotal();
    void unread();

    const TallyAudit& m_audit;
    std::string_view m_slip;
    const DoubtWords& m_words;
    std::vector<PlacedDoubt>& m_found;
    CharSet m_keywords; // the amount keywords in force that may stand between 各 and its amount
    std::vector<std::size_t> m_earlier; // where doubts found before stand, sorted
    std::vector<std::pair<std::int32_t, std::int32_t>> m_earlierSpans; // their lines, by first line
    std::size_t m_nextSpan = 0;
    std::int32_t m_earlierLines = 0; // the last line a doubt found before reaches, of those begun so far
    Stretches m_counted; // what the counted bets took
    Stretches m_remarks; // what the bracket filter dropped
    std::vector<WordHit> m_hits; // the category words of the line at hand
    struct RowIndex {
        std::vector<std::pair<std::size_t, std::size_t>> starts; // (begin, index) of the rows but remarks
        Stretches eachCounted; // what the counted each bets took
        std::vector<std::int64_t> lineSums; // by 1-based line: what the bets ending there added
        std::vector<std::int64_t> sumsBefore; // by 1-based line: what the bets of the lines above added
        std::vector<bool> lineCounted; // by 1-based line: a counted bet ends there
    };
    const RowIndex& rows();
    std::optional<RowIndex> m_rows;

    // The line at hand.
    std::int32_t m_line = 1;
    std::size_t m_lineStart = 0;
    std::size_t m_lineEnd = 0;
    std::size_t m_hit = 0;
    std::vector<Token> m_tokens;
    std::vector<bool> m_used; // tokens a doubt of this line already named
    std::size_t m_lineDoubts = 0;
    bool m_lineTouched = false; // a counted bet took some of the line
    std::size_t m_countedHint = 0;
};

ShapeFinder::ShapeFinder(const TallyAudit& audit, const DoubtWords& words, std::vector<PlacedDoubt>& found)
    : m_audit(audit)
    , m_slip(audit.slip)
    , m_words(words)
    , m_found(found)
{
    m_keywords.addAll(gbkText("号数码买下压"));
    for (const Text& keyword : splitText(words.keywordText, "."))
        m_keywords.addAll(keyword);
    m_earlier.reserve(found.size());
    for (const PlacedDoubt& d : found) {
        m_earlier.push_back(d.at);
        m_earlierSpans.emplace_back(d.doubt.firstLine, d.doubt.lastLine);
    }
    std::sort(m_earlier.begin(), m_earlier.end());
    std::sort(m_earlierSpans.begin(), m_earlierSpans.end());

    for (const AuditRow& row : audit.rows) {
        if (row.kind == AuditKind::Bracket)
            m_remarks.add(row.begin, row.end);
        else if (row.counted())
            m_counted.add(row.begin, row.end);
    }
    m_counted.close();
    m_remarks.close();
}

// What only a doubt needs: most slips raise none, and then it is never built.
const ShapeFinder::RowIndex& ShapeFinder::rows()
{
    if (m_rows)
        return *m_rows;
    RowIndex& index = m_rows.emplace();
    std::int32_t lines = 1;
    for (char c : m_slip)
        lines += c == '\n' ? 1 : 0;
    index.lineSums.assign(static_cast<std::size_t>(lines) + 2, 0);
    index.lineCounted.assign(static_cast<std::size_t>(lines) + 2, false);
    for (std::size_t r = 0; r < m_audit.rows.size(); ++r) {
        const AuditRow& row = m_audit.rows[r];
        if (row.kind == AuditKind::Bracket)
            continue;
        index.starts.emplace_back(row.begin, r);
        if (row.counted()) {
            if (row.kind == AuditKind::Each)
                index.eachCounted.add(row.begin, row.end);
            const auto line = static_cast<std::size_t>(std::clamp(row.lastLine, 1, lines));
            index.lineSums[line] += row.sum();
            index.lineCounted[line] = true;
        }
    }
    if (!std::is_sorted(index.starts.begin(), index.starts.end()))
        std::sort(index.starts.begin(), index.starts.end());
    index.sumsBefore.assign(index.lineSums.size() + 1, 0);
    for (std::size_t l = 1; l < index.lineSums.size(); ++l)
        index.sumsBefore[l + 1] = index.sumsBefore[l] + index.lineSums[l];
    index.eachCounted.close();
    return index;
}

bool ShapeFinder::doubtedIn(std::size_t begin, std::size_t end) const
{
    const auto it = std::lower_bound(m_earlier.begin(), m_earlier.end(), begin);
    return it != m_earlier.end() && *it < end;
}

void ShapeFinder::add(DoubtKind kind, std::size_t at, Text reason, std::optional<SlipRewrite> rewrite)
{
    PlacedDoubt placed;
    placed.at = at;
    placed.doubt.kind = kind;
    placed.doubt.firstLine = m_line;
    placed.doubt.lastLine = m_line;
    placed.doubt.reason = std::move(reason);
    placed.doubt.rewrite = std::move(rewrite);
    // The row the doubt is about: the one that holds its first byte.
    const auto& starts = rows().starts;
    auto row = std::upper_bound(starts.begin(), starts.end(), std::make_pair(at, std::size_t(-1)));
    placed.doubt.row = Doubt::NoRow;
    if (row != starts.begin() && at < m_audit.rows[std::prev(row)->second].end)
        placed.doubt.row = std::prev(row)->second;
    m_found.push_back(std::move(placed));
    ++m_lineDoubts;
}

Text ShapeFinder::riddenInto(const Token& number)
{
    if (!rows().eachCounted.covers(number.begin))
        return {};
    return gbkText("，") + quoted(text(number)) + gbkText("按后面那一注的金额计入了");
}

void ShapeFinder::tokenize(std::size_t lineStart, std::size_t lineEnd)
{
    const Marks& m = marks();
    m_tokens.clear();
    const auto push = [&](Tok kind, std::size_t begin, std::size_t end) {
        // Chat and dropped remarks are one run however long.
        if ((kind == Tok::Letter || kind == Tok::Other) && !m_tokens.empty() && m_tokens.back().kind == kind
            && m_tokens.back().end == begin) {
            m_tokens.back().end = static_cast<std::uint32_t>(end);
            return;
        }
        m_tokens.push_back({kind, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
    };
    m_hits.clear();
    m_hit = 0;
    m_words.find(span(lineStart, lineEnd), m_hits);
    for (std::size_t pos = lineStart; pos < lineEnd;) {
        const std::size_t len = charLengthAt(m_slip, pos);
        if (m_remarks.covers(pos)) {
            push(Tok::Other, pos, pos + len);
            pos += len;
            continue;
        }
        while (m_hit < m_hits.size() && lineStart + m_hits[m_hit].pos < pos)
            ++m_hit;
        if (m_hit < m_hits.size() && lineStart + m_hits[m_hit].pos == pos && m_hits[m_hit].length > 0
            && pos + m_hits[m_hit].length <= lineEnd) {
            push(Tok::Word, pos, pos + m_hits[m_hit].length);
            pos += m_hits[m_hit].length;
            continue;
        }
        const Code c = codeOf(m_slip, pos);
        const auto runOf = [&](auto keep) {
            std::size_t end = pos;
            while (end < lineEnd && keep(codeOf(m_slip, end)))
                end += charLengthAt(m_slip, end);
            return end;
        };
        std::size_t end = pos + len;
        Tok kind = Tok::Other;
        if (isHalfDigit(c)) {
            kind = Tok::Digits;
            end = runOf(isHalfDigit);
        } else if (isWideDigit(c)) {
            kind = Tok::Wide;
            end = runOf(isWideDigit);
        } else if (m.numerals.has(c) && len == 2) {
            kind = Tok::Numeral;
            end = runOf([&](Code d) { return d > 0xFF && m.numerals.has(d); });
        } else if (c == m.each) {
            kind = Tok::Each;
        } else if (c == '=' || c == m.wideEquals) {
            kind = Tok::Equals;
        } else if (len == 2 && m.units.has(c)) {
            kind = Tok::Unit;
        } else if (c == m.mei) {
            kind = Tok::Per;
            if (end < lineEnd && m.perFollowers.has(codeOf(m_slip, end)))
                end += charLengthAt(m_slip, end);
        } else if (c == m.hao) {
            kind = Tok::Hao;
        } else if (c == '-' || c == '~' || (len == 2 && m.ranges.has(c))) {
            kind = Tok::Range;
        } else if (c == ' ' || c == '\t' || (len == 2 && m.wideBlank.has(c))) {
            kind = Tok::Blank;
        } else if (c == '.' || c == ',' || c == '/' || c == ';' || (len == 2 && m.seps.has(c))) {
            kind = Tok::Sep;
        } else if (c == ':' || (len == 2 && m.colons.has(c))) {
            kind = Tok::Colon;
        } else if (len == 2 && (m.trade.has(c) || m_keywords.has(c))) {
            kind = Tok::Trade;
        } else if (!isFiller(m_slip, pos, len)) {
            kind = Tok::Letter;
        }
        push(kind, pos, end);
        pos = end;
    }
}

std::size_t ShapeFinder::skipBlanks(std::size_t i) const
{
    while (i < m_tokens.size() && m_tokens[i].kind == Tok::Blank)
        ++i;
    return i;
}

// A token that may stand in the list of numbers and words before a 各. Digits right after a 各, an
// = or a 号 are the amount of the bet before; digits glued to chat ("2024年", "手机138…") are
// chat.
bool ShapeFinder::isListToken(std::size_t i) const
{
    const Token& t = m_tokens[i];
    switch (t.kind) {
    case Tok::Word:
    case Tok::Range:
    case Tok::Blank:
    case Tok::Sep:
    case Tok::Trade:
        return true;
    case Tok::Digits: {
        // Blanks and amount keywords may stand between a 各 and its amount ("各号100").
        std::size_t before = i;
        while (before > 0
            && (m_tokens[before - 1].kind == Tok::Blank || m_tokens[before - 1].kind == Tok::Hao
                || (m_tokens[before - 1].kind == Tok::Trade
                    && m_keywords.has(codeOf(m_slip, m_tokens[before - 1].begin)))))
            --before;
        if (before > 0) {
            const Tok k = m_tokens[before - 1].kind;
            if (k == Tok::Each || k == Tok::Equals)
                return false;
        }
        if (i > 0 && m_tokens[i - 1].kind == Tok::Letter)
            return false;
        return true;
    }
    default:
        return false;
    }
}

// Where the list of the bet whose 各 is token `each` begins: the first token of the run of list
// tokens before it, its blanks and separators at the front left out.
std::size_t ShapeFinder::listStart(std::size_t each) const
{
    std::size_t first = each;
    while (first > 0 && isListToken(first - 1))
        --first;
    while (first < each && (m_tokens[first].kind == Tok::Blank || m_tokens[first].kind == Tok::Sep))
        ++first;
    return first;
}

// "18 = 50", "7=50", "０５＝１００" with blanks, and "09=" with nothing after it.
void ShapeFinder::pairs()
{
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (m_tokens[i].kind != Tok::Equals)
            continue;
        std::size_t left = i;
        while (left > 0 && m_tokens[left - 1].kind == Tok::Blank)
            --left;
        if (left == 0 || (m_tokens[left - 1].kind != Tok::Digits && m_tokens[left - 1].kind != Tok::Wide))
            continue;
        const Token& number = m_tokens[left - 1];
        const Text numberDigits = halfWidth(text(number));
        const std::size_t numberSize = numberDigits.size();
        if (numberSize > 2 || (left >= 2 && m_tokens[left - 2].kind == Tok::Colon))
            continue;
        const int n = smallNumber(numberDigits);
        const std::size_t right = skipBlanks(i + 1);
        const bool spaced = left < i || right > i + 1;
        // Full-width digits without blanks are said by the doubts about full-width writing.
        if (!spaced && (number.kind == Tok::Wide || codeOf(m_slip, m_tokens[i].begin) != '='))
            continue;
        const bool amount = right < m_tokens.size()
            && (m_tokens[right].kind == Tok::Digits || m_tokens[right].kind == Tok::Wide);
        if (!amount) {
            // "09=": a pair bet whose amount is missing. Numerals and full-width digits after it are
            // said elsewhere.
            const bool other = right < m_tokens.size() && m_tokens[right].kind == Tok::Numeral;
            if (!other && n >= 1 && n <= 49 && !doubtedIn(number.begin, m_tokens[i].end)) {
                add(DoubtKind::MissingAmount, number.begin,
                    quoted(span(number.begin, m_tokens[i].end)) + gbkText("后面没有金额，这一注没有计入"));
                m_used[left - 1] = m_used[i] = true;
            }
            continue;
        }
        const Token& money = m_tokens[right];
        if ((!spaced && numberSize == 2) || n < 1 || n > 49 || doubtedIn(number.begin, money.end))
            continue;
        SlipRewrite rewrite{number.begin, money.end, twoDigit(n) + "=" + halfWidth(text(money))};
        Text reason = quoted(span(number.begin, money.end));
        if (spaced)
            reason += gbkText("没有计入：等号两边有空格");
        else
            reason += gbkText("的号码只写了一位，没有计入");
        reason += riddenInto(number);
        add(DoubtKind::SpacedPair, number.begin, std::move(reason), std::move(rewrite));
        for (std::size_t k = left - 1; k <= right; ++k)
            m_used[k] = true;
    }
}

void ShapeFinder::eachBets()
{
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        if (m_tokens[i].kind != Tok::Each || m_used[i])
            continue;
        const Token& each = m_tokens[i];
        // The amount: after blanks and the amount keywords, an optional minus and digits.
        std::size_t a = i + 1;
        while (a < m_tokens.size()
            && (m_tokens[a].kind == Tok::Blank || m_tokens[a].kind == Tok::Hao
                || (m_tokens[a].kind == Tok::Trade && m_keywords.has(codeOf(m_slip, m_tokens[a].begin)))))
            ++a;
        if (a < m_tokens.size() && m_tokens[a].kind == Tok::Range && m_slip[m_tokens[a].begin] == '-'
            && a + 1 < m_tokens.size() && m_tokens[a + 1].kind == Tok::Digits)
            ++a;
        const bool digits = a < m_tokens.size() && m_tokens[a].kind == Tok::Digits;
        const bool otherAmount
            = a < m_tokens.size() && (m_tokens[a].kind == Tok::Wide || m_tokens[a].kind == Tok::Numeral);
        const std::size_t first = listStart(i);
        bool list = false;
        for (std::size_t k = first; k < i; ++k)
            list = list || m_tokens[k].kind == Tok::Word || m_tokens[k].kind == Tok::Digits;
        const bool counted = m_counted.covers(each.begin);

        if (!digits && !otherAmount) {
            // "马各": a bet that stops at its 各. Where the tally found an amount further on it
            // counted, and that is said elsewhere when it is not what was written.
            if (list && !counted && !doubtedIn(m_tokens[first].begin, each.end + 1)) {
                std::size_t shown = i - 1;
                while (
                    shown > first && m_tokens[shown].kind != Tok::Word && m_tokens[shown].kind != Tok::Digits)
                    --shown;
                add(DoubtKind::MissingAmount, m_tokens[shown].begin,
                    quoted(span(m_tokens[shown].begin, each.end)) + gbkText("后面没有金额，这一注没有计入"));
            }
            continue;
        }
        if (!digits)
            continue;
        std::size_t amountEnd = m_tokens[a].end;
        if (!list) {
            // "各10：01 02 03": the amount first, its numbers after it.
            std::size_t b = a + 1;
            if (b < m_tokens.size() && m_tokens[b].kind == Tok::Unit)
                ++b;
            while (b < m_tokens.size()
                && (m_tokens[b].kind == Tok::Colon || m_tokens[b].kind == Tok::Blank
                    || m_tokens[b].kind == Tok::Sep))
                ++b;
            std::size_t end = b;
            bool numbers = false;
            while (end < m_tokens.size()
                && (m_tokens[end].kind == Tok::Word || m_tokens[end].kind == Tok::Digits
                    || m_tokens[end].kind == Tok::Blank || m_tokens[end].kind == Tok::Sep)) {
                numbers = numbers || m_tokens[end].kind != Tok::Blank;
                ++end;
            }
            while (end > b && (m_tokens[end - 1].kind == Tok::Blank || m_tokens[end - 1].kind == Tok::Sep))
                --end;
            const bool rest
                = skipBlanks(end) < m_tokens.size() && m_tokens[skipBlanks(end)].kind != Tok::Other;
            if (numbers && b > a + 1 && !rest && !doubtedIn(each.begin, m_tokens[end - 1].end)) {
                SlipRewrite rewrite{each.begin, m_tokens[end - 1].end,
                    Text(span(m_tokens[b].begin, m_tokens[end - 1].end)) + gbkText("各")
                        + Text(text(m_tokens[a]))};
                add(DoubtKind::AmountFirst, each.begin,
                    quoted(span(each.begin, m_tokens[end - 1].end))
                        + gbkText("的金额写在号码前面，这一注没有计入"),
                    std::move(rewrite));
                for (std::size_t k = i; k < end; ++k)
                    m_used[k] = true;
            }
            continue;
        }
        if (a + 1 < m_tokens.size() && m_tokens[a + 1].kind == Tok::Unit)
            amountEnd = m_tokens[a + 1].end;
        listOfBet(first, i, amountEnd);
    }
}

// The list of numbers and words before a 各: numbers of one digit, ranges, numbers written
// together, compound words read apart. One rewrite for the whole bet, on the first doubt of it.
void ShapeFinder::listOfBet(std::size_t first, std::size_t each, std::size_t amountEnd)
{
    const std::size_t found = m_found.size();
    Text rewritten;
    bool plain = true; // every doubt of this list has one reading
    std::size_t k = first;
    const auto keep = [&](std::size_t t) { rewritten += Text(text(m_tokens[t])); };
    const auto separated = [&](std::size_t t) {
        // Bounded by list punctuation, the 各 or the ends of the list: a number, not a count ("2肖").
        const bool before = t == first || m_tokens[t - 1].kind == Tok::Blank
            || m_tokens[t - 1].kind == Tok::Sep || m_tokens[t - 1].kind == Tok::Range;
        const bool after = t + 1 >= each || m_tokens[t + 1].kind == Tok::Blank
            || m_tokens[t + 1].kind == Tok::Sep || m_tokens[t + 1].kind == Tok::Range || t + 1 == each;
        return before && after;
    };
    // "1. 龙马各10", "2、01.02各20": a one-digit item number at the start of the line.
    const auto itemNumber = [&](std::size_t t) {
        if (t != first || m_tokens[t].end - m_tokens[t].begin != 1)
            return false;
        for (std::size_t b = 0; b < t; ++b)
            if (m_tokens[b].kind != Tok::Blank)
                return false;
        if (t + 1 >= each || m_tokens[t + 1].kind != Tok::Sep)
            return false;
        const std::size_t next = t + 2;
        return next < each && (m_tokens[next].kind == Tok::Blank || m_tokens[next].kind == Tok::Word);
    };
    Text shortOnes;
    std::size_t shortCount = 0, shortAt = 0;
    for (; k < each; ++k) {
        const Token& t = m_tokens[k];
        if (m_used[k]) {
            keep(k);
            continue;
        }
        if (t.kind == Tok::Digits && k + 2 < each && m_tokens[k + 1].kind == Tok::Range
            && m_tokens[k + 2].kind == Tok::Digits && m_tokens[k].end - m_tokens[k].begin <= 2
            && m_tokens[k + 2].end - m_tokens[k + 2].begin <= 2) {
            // "01-05": to the tally two numbers and a dash.
            const int from = smallNumber(text(t));
            const int to = smallNumber(text(m_tokens[k + 2]));
            if (from >= 1 && to <= 49 && from < to && !doubtedIn(t.begin, m_tokens[k + 2].end)) {
                const std::size_t fromSize = t.end - t.begin;
                const std::size_t toSize = m_tokens[k + 2].end - m_tokens[k + 2].begin;
                Text reason = quoted(span(t.begin, m_tokens[k + 2].end));
                if (fromSize == 2 && toSize == 2)
                    reason += gbkText("只计入了 ") + twoDigit(from) + gbkText(" 和 ") + twoDigit(to);
                else if (fromSize == 2 || toSize == 2)
                    reason += gbkText("只计入了 ") + twoDigit(fromSize == 2 ? from : to);
                else
                    reason += gbkText("没有计入");
                add(DoubtKind::NumberRange, t.begin, std::move(reason));
                for (int n = from; n <= to; ++n)
                    rewritten += (n > from ? Text(".") : Text()) + twoDigit(n);
                m_used[k] = m_used[k + 1] = m_used[k + 2] = true;
                k += 2;
                continue;
            }
        }
        if (t.kind == Tok::Digits && t.end - t.begin == 1 && separated(k) && !itemNumber(k)
            && !doubtedIn(t.begin, t.end)) {
            const int n = smallNumber(text(t));
            if (n >= 1) {
                if (shortCount++ == 0)
                    shortAt = t.begin;
                if (shortCount <= 3)
                    shortOnes += quoted(text(t));
                rewritten += twoDigit(n);
                m_used[k] = true;
                continue;
            }
        } else if (t.kind == Tok::Digits && t.end - t.begin >= 3 && t.end - t.begin <= 24 && separated(k)
            && !doubtedIn(t.begin, t.end)) {
            // "010203": the tally reads every two digits in a row.
            const std::string_view digits = text(t);
            std::uint64_t read = 0;
            for (std::size_t d = 0; d + 1 < digits.size(); ++d) {
                const int n = smallNumber(digits.substr(d, 2));
                if (n >= 1 && n <= 49)
                    read |= std::uint64_t{1} << (n - 1);
            }
            Text parts;
            bool even = digits.size() % 2 == 0;
            for (std::size_t d = 0; even && d < digits.size(); d += 2) {
                const int n = smallNumber(digits.substr(d, 2));
                even = n >= 1 && n <= 49;
                parts += (d > 0 ? Text(".") : Text()) + Text(digits.substr(d, 2));
            }
            Text reason = quoted(digits) + gbkText("的号码连在一起写，统计按");
            int listed = 0;
            for (int n = 1; n <= 49; ++n) {
                if ((read >> (n - 1) & 1U) == 0)
                    continue;
                if (++listed > 8) {
                    reason += gbkText(" …");
                    break;
                }
                reason += " " + twoDigit(n);
            }
            reason += gbkText(" 计入了");
            add(DoubtKind::JoinedNumbers, t.begin, std::move(reason));
            m_used[k] = true;
            if (even) {
                rewritten += parts;
            } else {
                plain = false;
                keep(k);
            }
            continue;
        } else if (t.kind == Tok::Word && k + 1 < each && m_tokens[k + 1].kind == Tok::Word
            && m_tokens[k + 1].begin == t.end && !doubtedIn(t.begin, m_tokens[k + 1].end)) {
            // "红单双", "大单双": the second word wants the first one's head ("红双", "大双"); a head
            // alone before a compound ("绿大单") has no one reading.
            const Token& second = m_tokens[k + 1];
            const std::size_t headSize = charLengthAt(m_slip, t.begin);
            const std::size_t firstSize = t.end - t.begin;
            const std::size_t secondSize = second.end - second.begin;
            // A head alone before a compound ("蓝大单") is left as read: the usual slips write it so.
            static const CharSet heads("红绿蓝大小合");
            static const CharSet tails("单双大小");
            const Code head = codeOf(m_slip, t.begin);
            // Only the other half of the pair wants the head: "红单双", "大双单"; "红单单" says 单 twice.
            std::size_t last = t.begin;
            while (last + charLengthAt(m_slip, last) < t.end)
                last += charLengthAt(m_slip, last);
            const Code tail = codeOf(m_slip, last);
            const Code other = codeOf(m_slip, second.begin);
            const bool complement = (tail == codeOfUtf8("单") && other == codeOfUtf8("双"))
                || (tail == codeOfUtf8("双") && other == codeOfUtf8("单"))
                || (tail == codeOfUtf8("大") && other == codeOfUtf8("小"))
                || (tail == codeOfUtf8("小") && other == codeOfUtf8("大"));
            if (heads.has(head) && tails.has(other) && complement) {
                const Text joined = Text(span(t.begin, t.begin + headSize)) + Text(text(second));
                std::vector<WordHit> hits;
                m_words.find(joined, hits);
                const bool oneWord = hits.size() == 1 && hits[0].pos == 0 && hits[0].length == joined.size();
                if (firstSize > headSize && secondSize == charLengthAt(m_slip, second.begin) && oneWord) {
                    add(DoubtKind::SplitWord, t.begin,
                        quoted(span(t.begin, second.end)) + gbkText("读成了") + quoted(text(t))
                            + gbkText("和") + quoted(text(second)) + gbkText("，") + quoted(text(second))
                            + gbkText("不是") + quoted(joined));
                    rewritten += Text(text(t)) + joined;
                    m_used[k] = m_used[k + 1] = true;
                    ++k;
                    continue;
                }
            }
        }
        keep(k);
    }
    if (shortCount > 0) {
        Text reason = gbkText("号码") + shortOnes + (shortCount > 3 ? gbkText("等") : Text())
            + gbkText("只写了一位，没有计入");
        add(DoubtKind::ShortNumber, shortAt, std::move(reason));
    }
    if (m_found.size() == found)
        return;
    // The first doubt of the bet, in slip order, offers the bet rewritten as a whole.
    auto firstDoubt = std::min_element(m_found.begin() + static_cast<std::ptrdiff_t>(found), m_found.end(),
        [](const PlacedDoubt& a, const PlacedDoubt& b) { return a.at < b.at; });
    if (plain) {
        const std::size_t begin = m_tokens[first].begin;
        firstDoubt->doubt.rewrite
            = SlipRewrite{begin, amountEnd, rewritten + Text(span(m_tokens[each].begin, amountEnd))};
    }
    for (std::size_t t = first; t <= each; ++t)
        m_used[t] = true;
}

// "蛇 10元", "龙 10", "红波10", "蛇每个10块": a list and an amount with no 各 between them.
void ShapeFinder::withoutEach()
{
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        const Token& money = m_tokens[i];
        if (money.kind != Tok::Digits || m_used[i] || m_counted.covers(money.begin))
            continue;
        // What comes after the amount: its unit, then the end of the line, a blank or punctuation.
        std::size_t after = i + 1;
        const bool unit = after < m_tokens.size() && m_tokens[after].kind == Tok::Unit;
        if (unit)
            ++after;
        if (after < m_tokens.size()) {
            const Tok k = m_tokens[after].kind;
            if (k != Tok::Blank && k != Tok::Sep && k != Tok::Other)
                continue;
        }
        // Without a unit the amount is the last item of its list ("01 02 03 100"): only that one is
        // walked back from, so a line of thousands of numbers costs one walk, not one per number.
        if (!unit) {
            std::size_t next = after;
            while (next < m_tokens.size()
                && (m_tokens[next].kind == Tok::Blank || m_tokens[next].kind == Tok::Sep))
                ++next;
            if (next < m_tokens.size()
                && (m_tokens[next].kind == Tok::Digits || m_tokens[next].kind == Tok::Word))
                continue;
        }
        std::size_t j = i;
        while (j > 0 && m_tokens[j - 1].kind == Tok::Blank)
            --j;
        bool per = false;
        std::size_t perAt = 0;
        if (j > 0 && m_tokens[j - 1].kind == Tok::Per) {
            per = true;
            perAt = --j;
            while (j > 0 && m_tokens[j - 1].kind == Tok::Blank)
                --j;
        }
        const std::size_t listEnd = j;
        std::size_t first = j;
        bool words = false, numbers = false, letters = false;
        while (first > 0 && isListToken(first - 1) && !m_used[first - 1]) {
            --first;
            words = words || m_tokens[first].kind == Tok::Word;
            if (m_tokens[first].kind == Tok::Digits) {
                const std::string_view d = text(m_tokens[first]);
                numbers = numbers || (d.size() == 2 && smallNumber(d) >= 1 && smallNumber(d) <= 49);
                letters = letters || d.size() != 2;
            }
        }
        while (first < listEnd && (m_tokens[first].kind == Tok::Blank || m_tokens[first].kind == Tok::Sep))
            ++first;
        if (first >= listEnd || letters || (!words && !numbers))
            continue;
        // A number alone before a number is two numbers, unless the second cannot be one.
        const int value = text(money).size() > 2 ? 100 : smallNumber(text(money));
        const bool amount = per || unit || words || value > 49;
        if (!amount || m_counted.touches(m_tokens[first].begin, m_tokens[listEnd - 1].end)
            || doubtedIn(m_tokens[first].begin, m_tokens[after - 1].end))
            continue;
        const std::size_t end = m_tokens[after - 1].end;
        SlipRewrite rewrite{m_tokens[first].begin, end,
            Text(span(m_tokens[first].begin, m_tokens[listEnd - 1].end)) + gbkText("各")
                + Text(span(money.begin, end))};
        Text reason = quoted(span(m_tokens[first].begin, end));
        if (per)
            reason += gbkText("里的") + quoted(text(m_tokens[perAt])) + gbkText("统计不认识，这一注没有计入");
        else
            reason += gbkText("里没有“各”，这一注没有计入");
        add(DoubtKind::NoEach, m_tokens[first].begin, std::move(reason), std::move(rewrite));
        for (std::size_t k = first; k < after; ++k)
            m_used[k] = true;
    }
}

// "老王 21:03" above "鼠各10", as a chat program copies a message: the time is no bet, but its
// numbers go with the bet below.
void ShapeFinder::timesRiding()
{
    if (doubtedIn(m_lineStart, m_lineEnd + 1))
        return;
    for (std::size_t i = 0; i + 2 < m_tokens.size(); ++i) {
        const Token& hour = m_tokens[i];
        if (hour.kind != Tok::Digits || hour.end - hour.begin > 2 || m_tokens[i + 1].kind != Tok::Colon
            || m_tokens[i + 2].kind != Tok::Digits || m_tokens[i + 2].end - m_tokens[i + 2].begin != 2
            || (i > 0 && m_tokens[i - 1].kind == Tok::Digits))
            continue;
        std::size_t last = i + 2;
        if (last + 2 < m_tokens.size() && m_tokens[last + 1].kind == Tok::Colon
            && m_tokens[last + 2].kind == Tok::Digits
            && m_tokens[last + 2].end - m_tokens[last + 2].begin == 2)
            last += 2;
        if (last + 1 < m_tokens.size() && m_tokens[last + 1].kind == Tok::Digits)
            continue;
        if (smallNumber(text(hour)) > 23 || smallNumber(text(m_tokens[i + 2])) > 59)
            continue;
        Text numbers;
        bool ridden = false;
        for (std::size_t k = i; k <= last; k += 2) {
            const std::string_view digits = text(m_tokens[k]);
            const int n = smallNumber(digits);
            if (digits.size() == 2 && n >= 1 && n <= 49 && rows().eachCounted.covers(m_tokens[k].begin)) {
                numbers += " " + twoDigit(n);
                ridden = true;
            }
        }
        if (!ridden)
            continue;
        // The time goes, with the blanks before it; the name stays.
        std::size_t from = i;
        while (from > 0 && m_tokens[from - 1].kind == Tok::Blank)
            --from;
        const Text time(span(hour.begin, m_tokens[last].end));
        add(DoubtKind::RidingWord, hour.begin,
            quoted(time) + gbkText("是时间，按") + numbers + gbkText(" 计入了下一注"),
            SlipRewrite{m_tokens[from].begin, m_tokens[last].end, Text()});
        for (std::size_t k = i; k <= last; ++k)
            m_used[k] = true;
        return;
    }
}

// "07号50": a number, 号 and an amount, which the tally reads as no bet.
void ShapeFinder::amountAfterHao()
{
    for (std::size_t i = 0; i + 2 < m_tokens.size(); ++i) {
        const Token& number = m_tokens[i];
        if (number.kind != Tok::Digits || m_tokens[i + 1].kind != Tok::Hao
            || m_tokens[i + 2].kind != Tok::Digits || m_used[i] || m_used[i + 2]
            || number.end - number.begin > 2)
            continue;
        if (i > 0 && (m_tokens[i - 1].kind == Tok::Each || m_tokens[i - 1].kind == Tok::Letter))
            continue;
        const Token& money = m_tokens[i + 2];
        // "01号02号各10" is a list of numbers.
        const std::size_t after = i + 3;
        if (after < m_tokens.size()) {
            const Tok k = m_tokens[after].kind;
            if (k != Tok::Blank && k != Tok::Sep && k != Tok::Other && k != Tok::Unit)
                continue;
        }
        const int n = smallNumber(text(number));
        if (n < 1 || n > 49 || doubtedIn(number.begin, money.end))
            continue;
        const std::size_t end
            = after < m_tokens.size() && m_tokens[after].kind == Tok::Unit ? m_tokens[after].end : money.end;
        add(DoubtKind::AmountAfterHao, number.begin,
            quoted(span(number.begin, end)) + gbkText("没有计入") + riddenInto(number),
            SlipRewrite{number.begin, money.end, twoDigit(n) + "=" + Text(text(money))});
        m_used[i] = m_used[i + 1] = m_used[i + 2] = true;
    }
}

// Corrections, cancels and references to another slip, which the tally cannot follow.
void ShapeFinder::lineWords()
{
    const Marks& m = marks();
    const std::string_view line = span(m_lineStart, m_lineEnd);
    const auto first = [&](const TextList& words) {
        std::size_t best = std::string_view::npos, size = 0;
        for (const Text& word : words) {
            const std::size_t at = findAtCharStart(line, word);
            if (at < best) {
                best = at;
                size = word.size();
            }
        }
        return std::make_pair(best, size);
    };
    const auto [repeat, repeatSize] = first(m.repeats);
    if (repeat != std::string_view::npos && !m_remarks.covers(m_lineStart + repeat)
        && !doubtedIn(m_lineStart + repeat, m_lineStart + repeat + repeatSize)) {
        add(DoubtKind::RepeatWord, m_lineStart + repeat,
            quoted(line.substr(repeat, repeatSize)) + gbkText("：统计不知道指的是哪一张单子，没有照着计入"));
    }
    if (!m_lineTouched || !rows().lineCounted[static_cast<std::size_t>(m_line)])
        return;
    const auto [correction, correctionSize] = first(m.corrections);
    if (correction == std::string_view::npos || m_remarks.covers(m_lineStart + correction)
        || doubtedIn(m_lineStart + correction, m_lineStart + correction + correctionSize))
        return;
    const std::string_view word = line.substr(correction, correctionSize);
    const bool change = word == gbkText("改") || word == gbkText("更正");
    add(DoubtKind::Correction, m_lineStart + correction,
        quoted(word) + (change ? gbkText("：这一行像是改单") : gbkText("：这一行像是取消下注"))
            + gbkText("，按新下注计入了 ")
            + integerToText(rows().lineSums[static_cast<std::size_t>(m_line)]));
}

// "鼠各10，牛各10，马各10，总共150": a total at the end of a line of bets.
void ShapeFinder::lineTotal()
{
    const std::size_t lineIndex = static_cast<std::size_t>(m_line);
    if (!m_lineTouched || !rows().lineCounted[lineIndex])
        return;
    for (std::size_t i = 1; i + 1 < m_tokens.size(); ++i) {
        if (m_tokens[i].kind != Tok::Letter && m_tokens[i].kind != Tok::Numeral)
            continue;
        const std::string_view run = text(m_tokens[i]);
        const auto word = std::find_if(marks().totals.begin(), marks().totals.end(), [&](const Text& total) {
            return run.size() >= total.size() && run.substr(run.size() - total.size()) == total;
        });
        if (word == marks().totals.end())
            continue;
        std::size_t d = i + 1;
        while (d < m_tokens.size() && (m_tokens[d].kind == Tok::Colon || m_tokens[d].kind == Tok::Blank))
            ++d;
        if (d >= m_tokens.size() || m_tokens[d].kind != Tok::Digits || text(m_tokens[d]).size() > 15)
            continue;
        std::int64_t value = 0;
        for (char c : text(m_tokens[d]))
            value = value * 10 + (c - '0');
        const std::int64_t before = rows().sumsBefore[lineIndex];
        const std::int64_t whole = rows().sumsBefore.back();
        const std::int64_t line = rows().lineSums[lineIndex];
        if (value == line || value == before + line || value == whole
            || doubtedIn(m_tokens[i].begin, m_tokens[d].end))
            return;
        add(DoubtKind::StatedTotal, m_tokens[d].begin - word->size(),
            gbkText("客户写的") + *word + " " + integerToText(value) + gbkText("，统计出 ")
                + integerToText(line));
        return;
    }
}

// A line that holds numbers or category words and an amount, and gave no counted bet, with no
// other doubt to say why: it is named as a whole.
void ShapeFinder::unread()
{
    if (m_lineDoubts > 0 || m_earlierLines >= m_line || m_lineTouched
        || doubtedIn(m_lineStart, m_lineEnd + 1))
        return;
    // After a name ("陈姐：") the rest of the line is the bet.
    std::size_t from = 0;
    for (std::size_t i = 0; i < m_tokens.size(); ++i)
        if (m_tokens[i].kind == Tok::Colon)
            from = i + 1;
    bool item = false, marker = false;
    for (std::size_t i = from; i < m_tokens.size(); ++i) {
        const Token& t = m_tokens[i];
        switch (t.kind) {
        case Tok::Letter:
            return;
        case Tok::Word:
            item = true;
            break;
        case Tok::Digits: {
            const std::string_view d = text(t);
            item = item || (d.size() == 2 && smallNumber(d) >= 1 && smallNumber(d) <= 49);
            break;
        }
        case Tok::Each:
            // A bet with 各 that counted nothing is said by the doubts about its 各.
            return;
        case Tok::Equals:
        case Tok::Per:
            marker = true;
            break;
        case Tok::Unit:
            marker = marker || (i > 0 && m_tokens[i - 1].kind == Tok::Digits);
            break;
        default:
            break;
        }
    }
    if (!item || !marker || from >= m_tokens.size())
        return;
    std::size_t shownEnd = m_tokens.back().end;
    const std::size_t begin = m_tokens[from].begin;
    Text shown(span(begin, shownEnd));
    if (shown.size() > 40) {
        std::size_t cut = 0;
        while (cut + charLengthAt(shown, cut) <= 40)
            cut += charLengthAt(shown, cut);
        shown = Text(shown.view().substr(0, cut)) + gbkText("…");
    }
    add(DoubtKind::UnreadBet, begin, quoted(shown) + gbkText("像是下注，但没有计入"));
}

bool ShapeFinder::needsLook() const
{
    const Marks& m = marks();
    const std::string_view line = span(m_lineStart, m_lineEnd);
    // A line no counted bet touched is looked at whenever it holds a digit or an amount mark.
    const bool touched = m_lineTouched;
    bool amount = false; // right after a 各 or an =, past blanks and amount keywords
    bool pendingList = false; // numbers with no 各 or = after them yet
    Code previous = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t len = charLengthAt(line, pos);
        const Code c = codeOf(line, pos);
        // What the bracket filter dropped counts for nothing; asked only of the few characters that
        // would make the line worth a look.
        const auto kept = [&] { return !m_remarks.covers(m_lineStart + pos); };
        if (isHalfDigit(c)) {
            std::size_t end = pos;
            while (end < line.size() && isHalfDigit(static_cast<unsigned char>(line[end])))
                ++end;
            if (!touched && kept())
                return true;
            if (amount) {
                amount = false;
            } else {
                const std::size_t size = end - pos;
                const Code next = end < line.size() ? codeOf(line, end) : 0;
                if (size == 1 && !m.wordDigitFollowers.has(next))
                    return true;
                if (size > 2 || next == m.hao)
                    return true;
                // "01=": the = with its amount is looked at below.
                pendingList = size == 2;
            }
            previous = '0';
            pos = end;
            continue;
        }
        if (c == m.each) {
            // The amount must follow, and something must stand before it on the line.
            std::size_t after = pos + len;
            while (after < line.size()
                && (line[after] == ' ' || m_keywords.has(codeOf(line, after))
                    || codeOf(line, after) == m.hao))
                after += charLengthAt(line, after);
            if (after < line.size() && line[after] == '-')
                ++after;
            if ((after >= line.size() || !isHalfDigit(static_cast<unsigned char>(line[after]))) && kept())
                return true;
            if ((previous == 0 || previous == ':' || m.colons.has(previous)) && kept())
                return true;
            amount = true;
            pendingList = false;
        } else if (c == '=') {
            if (previous != '0' || pos + 1 >= line.size()
                || !isHalfDigit(static_cast<unsigned char>(line[pos + 1])))
                return true;
            amount = true;
            pendingList = false;
        } else if (c == ' ' || c == '\t') {
            // Blanks keep what came before: "各 100" is an amount, "18 = 50" is looked at by the =.
            if (previous == '0' && pos + 1 < line.size() && (line[pos + 1] == '=' || line[pos + 1] == ' '))
                return true;
        } else if (len == 2
            && (isWideDigit(c) || c == m.wideEquals || c == m.mei || m.lineWordStarts.has(c))) {
            if (kept())
                return true;
        } else if (c == '-' || c == '~' || (len == 2 && m.ranges.has(c))) {
            if (previous == '0' && !amount)
                return true;
        } else if (len == 2 && m.compoundHalves.has(c) && m.compoundHalves.has(previous) && previous != c) {
            return true;
        } else if (len == 2 && m.units.has(c) && previous == '0' && !touched) {
            return true;
        } else if (!(amount && (c == m.hao || m_keywords.has(c)))) {
            amount = false;
        }
        if (c != ' ' && c != '\t')
            previous = isHalfDigit(c) ? '0' : c;
        pos += len;
    }
    return pendingList;
}

void ShapeFinder::run()
{
    std::size_t pos = 0;
    while (pos <= m_slip.size()) {
        std::size_t next = m_slip.find('\n', pos);
        if (next == std::string_view::npos)
            next = m_slip.size();
        m_lineStart = pos;
        m_lineEnd = next;
        if (m_lineEnd > m_lineStart && m_slip[m_lineEnd - 1] == '\r')
            --m_lineEnd;
        m_lineDoubts = 0;
        while (m_nextSpan < m_earlierSpans.size() && m_earlierSpans[m_nextSpan].first <= m_line)
            m_earlierLines = std::max(m_earlierLines, m_earlierSpans[m_nextSpan++].second);
        m_tokens.clear();
        m_lineTouched = m_counted.touchesFrom(m_countedHint, m_lineStart, m_lineEnd);
        if (needsLook())
            tokenize(m_lineStart, m_lineEnd);
        m_used.assign(m_tokens.size(), false);
        if (!m_tokens.empty()) {
            pairs();
            timesRiding();
            eachBets();
            amountAfterHao();
            withoutEach();
            lineWords();
            lineTotal();
            unread();
        }
        if (next == m_slip.size())
            break;
        pos = next + 1;
        ++m_line;
    }
}

} // namespace

void findShapeDoubts(const TallyAudit& audit, const DoubtWords& words, std::vector<PlacedDoubt>& found)
{
    ShapeFinder(audit, words, found).run();
}

Text halfWidth(std::string_view gbk)
{
    Text out;
    out.reserve(gbk.size());
    for (std::size_t pos = 0; pos < gbk.size();) {
        const std::size_t len = charLengthAt(gbk, pos);
        const Code c = codeOf(gbk, pos);
        if (isWideDigit(c))
            out += static_cast<char>('0' + (c - WideZero));
        else if (c == marks().wideEquals)
            out += '=';
        else if (c == 0xA3AE)
            out += '.';
        else if (c == 0xA3AC)
            out += ',';
        else
            out += Text(gbk.substr(pos, len));
        pos += len;
    }
    return out;
}

Text numeralDigits(std::string_view gbk)
{
    static const Text digitChars[] = {gbkText("零"), gbkText("一"), gbkText("二"), gbkText("三"),
        gbkText("四"), gbkText("五"), gbkText("六"), gbkText("七"), gbkText("八"), gbkText("九")};
    static const Text formalChars[] = {gbkText("〇"), gbkText("壹"), gbkText("贰"), gbkText("叁"),
        gbkText("肆"), gbkText("伍"), gbkText("陆"), gbkText("柒"), gbkText("捌"), gbkText("玖")};
    static const Text two = gbkText("两");
    static const Text units[][2] = {{gbkText("十"), gbkText("拾")}, {gbkText("百"), gbkText("佰")},
        {gbkText("千"), gbkText("仟")}, {gbkText("万"), gbkText("万")}};
    static const std::int64_t unitValues[] = {10, 100, 1000, 10000};
    const auto digitOf = [&](std::string_view c) -> int {
        for (int d = 0; d < 10; ++d)
            if (c == digitChars[d] || c == formalChars[d])
                return d;
        return c == two ? 2 : -1;
    };
    const auto unitOf = [&](std::string_view c) -> int {
        for (int u = 0; u < 4; ++u)
            if (c == units[u][0] || c == units[u][1])
                return u;
        return -1;
    };
    // Digits and units in turn, each unit smaller than the one before: 一百二十, 两千零五. A digit
    // after a unit other than 十 with no 零 between ("一百五") has two readings and is refused.
    std::int64_t total = 0;
    int pending = -1;
    int lastUnit = 4;
    bool zero = false;
    bool any = false;
    for (std::size_t pos = 0; pos < gbk.size();) {
        const std::size_t len = charLengthAt(gbk, pos);
        const std::string_view c = gbk.substr(pos, len);
        pos += len;
        any = true;
        const int d = digitOf(c);
        if (d == 0) {
            if (pending >= 0)
                return {};
            zero = true;
            continue;
        }
        if (d > 0) {
            if (pending >= 0)
                return {};
            pending = d;
            continue;
        }
        const int u = unitOf(c);
        if (u < 0 || u >= lastUnit)
            return {};
        total += (pending < 0 ? (u == 0 ? 1 : -1000000) : pending) * unitValues[u];
        if (total < 0)
            return {};
        pending = -1;
        lastUnit = u;
        zero = false;
    }
    if (!any)
        return {};
    if (pending >= 0) {
        if (lastUnit != 4 && lastUnit != 0 && !zero)
            return {};
        total += pending;
    }
    if (total <= 0)
        return {};
    return integerToText(total);
}

} // namespace lorvane
