#include "tally/tally_engine.h"

#include "text/gbk.h"
#include "text/regex_pattern.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace lorvane {

namespace {

struct Keywords {
    Text each = gbkText("各");
    Text mark = gbkText("元");
    TextList fixed;
    std::vector<std::pair<Text, Text>> brackets;

    Keywords()
    {
        for (const char* word : {"各 ", "各号", "各数", "各码", "各买", "各下", "各压"})
            fixed.push_back(gbkText(word));
        const char* pairs[][2] = {{"【", "】"}, {"（", "）"}, {"〔", "〕"}, {"(", ")"},   {"[", "]"},
                                  {"{", "}"},   {"<", ">"},   {"《", "》"}, {"〖", "〗"}, {"〈", "〉"},
                                  {"［", "］"}, {"｛", "｝"}, {"「", "」"}, {"『", "』"}};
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
// Done naively each round rescans the whole text. Here the text left of the current opening
// bracket is final (it holds no opening bracket), so it moves to the output once. Whether the
// span occurs again further right is asked of a table of span hashes: an occurrence of the span
// must itself begin with an opening bracket whose own span is the same text. Only when it does
// is the rest of the text rewritten and the table rebuilt.
class BracketFilter {
public:
    BracketFilter(std::string_view open, std::string_view close) : m_open(open), m_close(close) {}

    Text run(std::string_view input)
    {
        m_text.assign(input);
        Text out;
        out.reserve(m_text.size());
        std::size_t read = 0;
        indexSpans();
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
            read = 0;
            indexSpans();
        }
        out.append(m_text, read, Text::npos);
        return out;
    }

private:
    static constexpr std::uint64_t kBase = 1099511628211ULL;

    std::uint64_t hashOf(std::size_t begin, std::size_t end) const
    {
        return m_prefix[end] - m_prefix[begin] * m_power[end - begin];
    }

    // For every opening bracket at a character start: the hash of its span, with its position.
    void indexSpans()
    {
        m_spans.clear();
        std::vector<std::size_t> opens, closes;
        for (std::size_t pos = 0; pos < m_text.size(); pos += charLengthAt(m_text, pos)) {
            if (m_text.compare(pos, m_open.size(), m_open) == 0)
                opens.push_back(pos);
            if (m_text.compare(pos, m_close.size(), m_close) == 0)
                closes.push_back(pos);
        }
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

    bool occursAgain(std::string_view span, std::size_t from) const
    {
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
    Text text(working);
    text += "\r\n\r\n";
    for (const auto& [open, close] : keywords().brackets) {
        if (findAtCharStart(text, open) == std::string_view::npos)
            continue;
        text = BracketFilter(open, close).run(text);
    }
    return text;
}

Text normaliseKeywords(std::string_view working, std::string_view keywordText)
{
    const Keywords& k = keywords();
    Text text(working);
    for (const Text& keyword : splitText(keywordText, ".")) {
        if (keyword.empty())
            continue;
        // Replacing "各<keyword>" changes nothing unless it occurs, so asking for it directly
        // gives the same text as asking for the keyword alone.
        const Text withEach = k.each + keyword;
        if (findAtCharStart(text, withEach) != std::string_view::npos)
            text = replaceAll(text, withEach, k.each);
    }
    for (const Text& fixed : k.fixed)
        text = replaceAll(text, fixed, k.each);
    return text;
}

// Marking replaces, for every amount match in turn, every occurrence of its text by itself and
// "元". Done literally that is a pass over the whole slip per amount. It is computed here in one
// pass with the same result, from what an occurrence can and cannot be:
// - a match text is 各, an optional minus, digits, and one character that is no digit; an
//   inserted 元 always follows such a character, so it never becomes part of a new occurrence;
// - an occurrence can only be broken by a 元 inserted right after its leading 各, which happens
//   when another match text ends in 各 and is marked at the occurrence's start;
// - such breaks happen only the first time a text is marked: later markings of the same text
//   meet the same unbroken occurrences and break nothing new.
// So each occurrence receives one 元 for every listed copy of its text that comes before the
// moment it was broken.
Text markAmounts(std::string_view working)
{
    const Keywords& k = keywords();
    static const RegexPattern pattern(gbkText("各-?\\d+[^0-9]"), RegexPattern::NoFlags);
    const auto ranges = pattern.matchRanges(working);
    if (ranges.empty())
        return Text(working);

    constexpr std::size_t never = std::numeric_limits<std::size_t>::max();
    std::unordered_map<std::string_view, std::size_t> idOfText;
    std::vector<std::vector<std::size_t>> listIndices; // per text: its positions in the match list
    std::vector<std::size_t> listIds;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::string_view matchText = working.substr(ranges[i].first, ranges[i].second - ranges[i].first);
        const auto [it, inserted] = idOfText.try_emplace(matchText, listIndices.size());
        if (inserted)
            listIndices.emplace_back();
        listIndices[it->second].push_back(i);
        listIds.push_back(it->second);
    }
    std::vector<bool> endsWithEach(listIndices.size(), false);
    for (const auto& [matchText, id] : idOfText)
        endsWithEach[id] = matchText.size() >= 5 && matchText.substr(matchText.size() - 2) == k.each
            && static_cast<unsigned char>(matchText[matchText.size() - 3]) < 0x80;

    // Every occurrence of every listed text, at character starts of the working text.
    struct Occurrence {
        std::size_t id, begin, end;
        std::size_t brokenAt = never;
    };
    std::vector<Occurrence> occurrences;
    std::vector<std::vector<std::size_t>> occurrencesOfId(listIndices.size());
    std::unordered_map<std::size_t, std::size_t> occurrenceAt;
    for (std::size_t pos = 0; pos < working.size(); pos += charLengthAt(working, pos)) {
        if (working.compare(pos, k.each.size(), k.each) != 0)
            continue;
        std::size_t q = pos + k.each.size();
        if (q < working.size() && working[q] == '-')
            ++q;
        const std::size_t digits = q;
        while (q < working.size() && working[q] >= '0' && working[q] <= '9')
            ++q;
        if (q == digits || q >= working.size())
            continue;
        const std::size_t end = q + charLengthAt(working, q);
        const auto it = idOfText.find(working.substr(pos, end - pos));
        if (it == idOfText.end())
            continue;
        occurrenceAt[pos] = occurrences.size();
        occurrencesOfId[it->second].push_back(occurrences.size());
        occurrences.push_back({it->second, pos, end});
    }

    // The first marking of each text, in list order, decides what breaks.
    std::vector<bool> marked(listIndices.size(), false);
    for (std::size_t i = 0; i < listIds.size(); ++i) {
        const std::size_t id = listIds[i];
        if (marked[id])
            continue;
        marked[id] = true;
        std::size_t lastEnd = 0;
        for (std::size_t o : occurrencesOfId[id]) {
            Occurrence& occ = occurrences[o];
            if (occ.brokenAt <= i || occ.begin < lastEnd)
                continue;
            lastEnd = occ.end;
            if (!endsWithEach[id])
                continue;
            const auto broken = occurrenceAt.find(occ.end - k.each.size());
            if (broken != occurrenceAt.end() && occurrences[broken->second].brokenAt == never)
                occurrences[broken->second].brokenAt = i;
        }
    }

    Text out;
    out.reserve(working.size() + ranges.size() * 4);
    std::size_t pos = 0;
    for (const Occurrence& occ : occurrences) {
        const auto& indices = listIndices[occ.id];
        const auto marks = static_cast<std::size_t>(
            std::lower_bound(indices.begin(), indices.end(), occ.brokenAt) - indices.begin());
        if (marks == 0)
            continue;
        out.append(working.substr(pos, occ.end - pos));
        for (std::size_t m = 0; m < marks; ++m)
            out.append(k.mark);
        pos = occ.end;
    }
    out.append(working.substr(pos));
    return out;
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
