#include "tally/tally_engine.h"

#include "tally/tally_words.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>

namespace lorvane {

namespace {

struct Keywords {
    const Text& each = eachKeyword();
    const Text& mark = amountMark();
    // The keywords that always go after the user's, each removed where it follows 各.
    TextList fixed;
    std::vector<std::pair<Text, Text>> brackets;

    Keywords()
    {
        for (const char* word : {" ", "号", "数", "码", "买", "下", "压"})
            fixed.push_back(gbkText(word));
        const char* pairs[][2] = {{"【", "】"}, {"（", "）"}, {"〔", "〕"}, {"(", ")"}, {"[", "]"},
            {"{", "}"}, {"<", ">"}, {"《", "》"}, {"〖", "〗"}, {"〈", "〉"}, {"［", "］"}, {"｛", "｝"},
            {"「", "」"}, {"『", "』"}};
        for (const auto& pair : pairs)
            brackets.emplace_back(gbkText(pair[0]), gbkText(pair[1]));
    }
};

const Keywords& keywords()
{
    static const Keywords instance;
    return instance;
}

// Removes the remarks of one bracket pair. Each round takes the first opening text, the first
// closing text at or after its end, and removes every occurrence of that span; the round ends
// when either is missing. Searching the closing text only after the opening one is what makes
// the loop end when a stray closing bracket stands first.
//
// Done naively each round rewrites the whole text. Here the text left of the current opening
// bracket is final (it holds no opening bracket), so it moves to the output once, and the rest is
// rewritten only when the span really occurs again. Whether it does is a plain search while the
// rounds are few; a text with thousands of remarks would make that quadratic, so past a few
// dozen rounds it is asked of a table of span hashes instead: an occurrence of the span must
// itself begin with an opening bracket whose own span is the same text.
class BracketFilter {
public:
    BracketFilter(std::string_view open, std::string_view close)
        : m_open(open)
        , m_close(close)
    {
    }

    Text run(std::string_view input)
    {
        m_text.assign(input);
        m_indexed = false;
        Text out;
        out.reserve(m_text.size());
        std::size_t read = 0;
        for (;;) {
            const std::size_t a = findAtCharStart(m_text, m_open, read);
            if (a == std::string_view::npos)
                break;
            const std::size_t b = findAtCharStart(m_text, m_close, a + m_open.size());
            if (b == std::string_view::npos)
                break;
            const std::size_t spanEnd = b + m_close.size();
            out.append(m_text, read, a - read);
            read = spanEnd;
            const std::string_view span(m_text.data() + a, spanEnd - a);
            if (!occursAgain(span, spanEnd))
                continue;
            const Text spanText(span);
            m_text = replaceAll(std::string_view(m_text).substr(spanEnd), spanText, "");
            m_indexed = false;
            read = 0;
        }
        out.append(m_text, read, Text::npos);
        return out;
    }

private:
    static constexpr std::uint64_t kBase = 1099511628211ULL;
    static constexpr int kPlainSearchRounds = 64;

    std::uint64_t hashOf(std::size_t begin, std::size_t end) const
    {
        return m_prefix[end] - m_prefix[begin] * m_power[end - begin];
    }

    // For every opening bracket at a character start: the hash of its span, with its position.
    void indexSpans()
    {
        m_indexed = true;
        m_spans.clear();
        std::vector<std::size_t> opens, closes;
        for (std::size_t pos = findAtCharStart(m_text, m_open); pos != std::string_view::npos;
             pos = findAtCharStart(m_text, m_open, pos + m_open.size()))
            opens.push_back(pos);
        for (std::size_t pos = findAtCharStart(m_text, m_close); pos != std::string_view::npos;
             pos = findAtCharStart(m_text, m_close, pos + m_close.size()))
            closes.push_back(pos);
        if (opens.empty() || closes.empty())
            return;
        m_prefix.assign(m_text.size() + 1, 0);
        m_power.assign(m_text.size() + 1, 1);
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            m_prefix[i + 1] = m_prefix[i] * kBase + static_cast<unsigned char>(m_text[i]) + 1;
            m_power[i + 1] = m_power[i] * kBase;
        }
        std::size_t c = 0;
        for (std::size_t open : opens) {
            while (c < closes.size() && closes[c] < open + m_open.size())
                ++c;
            if (c == closes.size())
                break;
            m_spans.push_back({hashOf(open, closes[c] + m_close.size()), open});
        }
        std::sort(m_spans.begin(), m_spans.end());
    }

    bool occursAgain(std::string_view span, std::size_t from)
    {
        // No later opening bracket, no later occurrence: the common case needs no index.
        if (findAtCharStart(m_text, m_open, from) == std::string_view::npos)
            return false;
        if (++m_rounds <= kPlainSearchRounds)
            return findAtCharStart(m_text, span, from) != std::string_view::npos;
        if (!m_indexed)
            indexSpans();
        const auto begin = static_cast<std::size_t>(span.data() - m_text.data());
        const std::uint64_t hash = hashOf(begin, begin + span.size());
        auto it = std::lower_bound(m_spans.begin(), m_spans.end(), std::pair{hash, from});
        for (; it != m_spans.end() && it->first == hash; ++it) {
            if (m_text.compare(it->second, span.size(), span) == 0)
                return true;
        }
        return false;
    }

    std::string_view m_open;
    std::string_view m_close;
    Text m_text;
    bool m_indexed = false;
    int m_rounds = 0;
    std::vector<std::uint64_t> m_prefix;
    std::vector<std::uint64_t> m_power;
    std::vector<std::pair<std::uint64_t, std::size_t>> m_spans;
};

} // namespace

Text padSlip(std::string_view slip)
{
    Text padded(slip);
    padded += "      \r\n\r\n";
    return replaceAll(padded, "\r\n", "  \r\n");
}

Text filterBrackets(std::string_view working)
{
    const auto& brackets = keywords().brackets;
    Text text(working);
    text += "\r\n\r\n";
    for (const auto& [open, close] : brackets) {
        // Most slips hold one or two kinds of bracket; the others cost one quick search.
        if (findAtCharStart(text, open) != std::string_view::npos)
            text = BracketFilter(open, close).run(text);
    }
    return text;
}

namespace {

// Whether a keyword's characters end with its bytes and none of them is 各: then removing it
// after one 各 can neither create nor hide a match after another.
bool isPlainKeyword(std::string_view keyword, std::string_view each)
{
    for (std::size_t pos = 0; pos < keyword.size();) {
        const std::size_t len = charLengthAt(keyword, pos);
        if ((len == 1 && static_cast<unsigned char>(keyword[pos]) >= 0x80)
            || keyword.substr(pos, len) == each)
            return false;
        pos += len;
    }
    return true;
}

// Which one and two bytes stand right after a 各 somewhere in a text.
class EachFollowers {
public:
    EachFollowers(std::string_view text, std::string_view each)
    {
        for (std::size_t at = findAtCharStart(text, each); at != std::string_view::npos;
             at = findAtCharStart(text, each, at + each.size())) {
            const std::size_t next = at + each.size();
            if (next < text.size())
                m_one.set(static_cast<unsigned char>(text[next]));
            if (next + 1 < text.size())
                m_two.set(
                    static_cast<unsigned char>(text[next]) << 8 | static_cast<unsigned char>(text[next + 1]));
        }
    }

    bool mayPrecede(std::string_view keyword) const
    {
        if (keyword.size() == 1)
            return m_one.test(static_cast<unsigned char>(keyword[0]));
        return m_two.test(
            static_cast<unsigned char>(keyword[0]) << 8 | static_cast<unsigned char>(keyword[1]));
    }

private:
    std::bitset<256> m_one;
    std::bitset<65536> m_two;
};

} // namespace

Text normaliseKeywords(std::string_view working, std::string_view keywordText)
{
    const Keywords& k = keywords();
    TextList user = splitText(keywordText, ".");
    std::erase_if(user, [](const Text& keyword) { return keyword.empty(); });

    // Each keyword is one replaceAll of "各<keyword>" by "各", the user's first, then the fixed
    // ones ("各 " first). With plain keywords those passes are independent per 各: each 各
    // loses, in list order, every keyword that stands right after it at that moment. That is
    // one walk over the text instead of a pass per keyword.
    std::vector<std::string_view> chain(user.begin(), user.end());
    chain.insert(chain.end(), k.fixed.begin(), k.fixed.end());
    const bool plain = std::all_of(
        user.begin(), user.end(), [&](const Text& keyword) { return isPlainKeyword(keyword, k.each); });
    if (plain) {
        // At a given place only the keywords starting with the byte found there can go, and the
        // next to go is the first such one later in the list than the last that went.
        std::array<std::vector<std::size_t>, 256> byFirstByte;
        for (std::size_t i = 0; i < chain.size(); ++i)
            byFirstByte[static_cast<unsigned char>(chain[i][0])].push_back(i);
        Text out;
        out.reserve(working.size());
        std::size_t pos = 0;
        for (;;) {
            const std::size_t at = findAtCharStart(working, k.each, pos);
            if (at == std::string_view::npos)
                break;
            out.append(working.substr(pos, at + k.each.size() - pos));
            pos = at + k.each.size();
            for (std::size_t next = 0; pos < working.size();) {
                const auto& candidates = byFirstByte[static_cast<unsigned char>(working[pos])];
                auto it = std::lower_bound(candidates.begin(), candidates.end(), next);
                while (it != candidates.end() && working.substr(pos, chain[*it].size()) != chain[*it])
                    ++it;
                if (it == candidates.end())
                    break;
                pos += chain[*it].size();
                next = *it + 1;
            }
        }
        out.append(working.substr(pos));
        return out;
    }

    // Otherwise each keyword is its own pass, as written. Most cannot match anywhere; a table of
    // the bytes that stand right after each 各 tells so without reading the text again.
    Text text(working);
    EachFollowers followers(text, k.each);
    for (std::string_view keyword : chain) {
        if (!followers.mayPrecede(keyword))
            continue;
        const Text withEach = k.each + Text(keyword);
        const Text replaced = replaceAll(text, withEach, k.each);
        if (replaced.size() == text.size())
            continue;
        text = replaced;
        followers = EachFollowers(text, k.each);
    }
    return text;
}

// Marking replaces, for every match of 各-?\d+[^0-9] in turn, every occurrence of its text by
// itself and "元". Done literally that is a pass over the whole slip per amount. It is computed
// here in one pass with the same result, from what an occurrence can and cannot be:
// - a match text is 各, an optional minus, digits, and one character that is no digit; an
//   inserted 元 always follows such a character, so it never becomes part of a new occurrence;
// - an occurrence can only be broken by a 元 inserted right after its leading 各, which happens
//   when another match text ends in 各 and is marked at the occurrence's start;
// - such breaks happen only the first time a text is marked: later markings of the same text
//   meet the same unbroken occurrences and break nothing new.
// So each occurrence receives one 元 for every listed copy of its text that comes before the
// moment it was broken.
namespace {

Text markAmountsWith(std::string_view working, bool once)
{
    const Keywords& k = keywords();
    constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

    // Every place the pattern matches at a character start, whether or not the left-to-right
    // search lands on it. Digits are maximal, so the character after them is never a digit.
    struct Candidate {
        std::size_t begin, end;
        std::size_t id = never;
        std::size_t brokenAt = never;
    };
    std::vector<Candidate> candidates;
    for (std::size_t pos = findAtCharStart(working, k.each); pos != std::string_view::npos;
         pos = findAtCharStart(working, k.each, pos + k.each.size())) {
        std::size_t q = pos + k.each.size();
        if (q < working.size() && working[q] == '-')
            ++q;
        const std::size_t digits = q;
        while (q < working.size() && working[q] >= '0' && working[q] <= '9')
            ++q;
        if (q > digits && q < working.size())
            candidates.push_back({pos, q + charLengthAt(working, q)});
    }
    auto textOf = [&](const Candidate& c) { return working.substr(c.begin, c.end - c.begin); };

    // The search's own matches: leftmost, each resuming where the previous one ended.
    std::vector<std::size_t> listed;
    for (std::size_t i = 0, resume = 0; i < candidates.size(); ++i) {
        if (candidates[i].begin < resume)
            continue;
        listed.push_back(i);
        resume = candidates[i].end;
    }
    if (listed.empty())
        return Text(working);

    std::vector<std::string_view> texts;
    for (std::size_t i : listed)
        texts.push_back(textOf(candidates[i]));
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    auto idOf = [&](std::string_view text) {
        const auto it = std::lower_bound(texts.begin(), texts.end(), text);
        return it != texts.end() && *it == text ? static_cast<std::size_t>(it - texts.begin()) : never;
    };
    for (Candidate& c : candidates)
        c.id = idOf(textOf(c));

    // Where each text stands in the list of matches.
    std::vector<std::vector<std::size_t>> listPositions(texts.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        listPositions[candidates[listed[i]].id].push_back(i);

    // The first marking of each text, in list order, decides what breaks. Only a text whose
    // last character is 各 (right after its digits) can break anything.
    auto endsWithEach = [&](std::string_view t) {
        return t.size() >= 5 && t.substr(t.size() - 2) == k.each
            && static_cast<unsigned char>(t[t.size() - 3]) < 0x80;
    };
    if (std::any_of(texts.begin(), texts.end(), endsWithEach)) {
        std::vector<std::vector<std::size_t>> candidatesOfId(texts.size());
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (candidates[c].id != never)
                candidatesOfId[candidates[c].id].push_back(c);
        auto candidateAt = [&](std::size_t begin) {
            const auto it = std::lower_bound(candidates.begin(), candidates.end(), begin,
                [](const Candidate& c, std::size_t b) { return c.begin < b; });
            return it != candidates.end() && it->begin == begin ? &*it : nullptr;
        };
        std::vector<bool> marked(texts.size(), false);
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const std::size_t id = candidates[listed[i]].id;
            if (marked[id])
                continue;
            marked[id] = true;
            const bool breaks = endsWithEach(texts[id]);
            std::size_t lastEnd = 0;
            for (std::size_t c : candidatesOfId[id]) {
                Candidate& occurrence = candidates[c];
                if (occurrence.brokenAt <= i || occurrence.begin < lastEnd)
                    continue;
                lastEnd = occurrence.end;
                if (!breaks)
                    continue;
                Candidate* broken = candidateAt(occurrence.end - k.each.size());
                if (broken && broken->brokenAt == never)
                    broken->brokenAt = i;
            }
        }
    }

    Text out;
    out.reserve(working.size() + listed.size() * 4);
    std::size_t pos = 0;
    for (const Candidate& c : candidates) {
        if (c.id == never)
            continue;
        const auto& positions = listPositions[c.id];
        const auto marks = static_cast<std::size_t>(
            std::lower_bound(positions.begin(), positions.end(), c.brokenAt) - positions.begin());
        if (marks == 0)
            continue;
        out.append(working.substr(pos, c.end - pos));
        for (std::size_t m = 0; m < (once ? 1 : marks); ++m)
            out.append(k.mark);
        pos = c.end;
    }
    out.append(working.substr(pos));
    return out;
}

} // namespace

Text markAmounts(std::string_view working)
{
    return markAmountsWith(working, false);
}

Text markAmountsOnce(std::string_view working)
{
    return markAmountsWith(working, true);
}

Text preprocessSlip(std::string_view slip, std::string_view keywordText, bool filterBracketsOn)
{
    Text working = padSlip(slip);
    if (filterBracketsOn)
        working = filterBrackets(working);
    working = normaliseKeywords(working, keywordText);
    return markAmounts(working);
}

} // namespace lorvane
