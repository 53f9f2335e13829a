#include "tally/tally_engine.h"

#include "tally/tally_words.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <unordered_map>

namespace lorvane {

namespace {

struct Keywords {
    const Text& each = eachKeyword();
    const Text& mark = amountMark();
    // The keywords that always go after the user's, each removed where it follows 各.
    TextList fixed;

    Keywords()
    {
        for (const char* word : {" ", "号", "数", "码", "买", "下", "压"})
            fixed.push_back(gbkText(word));
    }
};

const Keywords& keywords()
{
    static const Keywords instance;
    return instance;
}

} // namespace

Text padSlip(std::string_view slip)
{
    Text padded;
    padded.reserve(slip.size() + 10);
    padded.append(slip).append("      \r\n\r\n");
    return replaceAll(padded, "\r\n", "  \r\n");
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

// Positions and counts are kept in 32 bits when the text allows, which halves the lists.
template <typename Pos>
Text markWith(std::string_view working, bool once)
{
    const Keywords& k = keywords();
    constexpr Pos never = std::numeric_limits<Pos>::max();

    // Every place the pattern matches at a character start, whether or not the left-to-right
    // search lands on it. Digits are maximal, so the character after them is never a digit.
    struct Candidate {
        Pos begin, end;
        Pos id = never;
        Pos brokenAt = never;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<std::size_t>(std::count(working.begin(), working.end(), k.each[0])));
    for (std::size_t pos = findAtCharStart(working, k.each); pos != std::string_view::npos;
         pos = findAtCharStart(working, k.each, pos + k.each.size())) {
        std::size_t q = pos + k.each.size();
        if (q < working.size() && working[q] == '-')
            ++q;
        const std::size_t digits = q;
        while (q < working.size() && working[q] >= '0' && working[q] <= '9')
            ++q;
        if (q > digits && q < working.size())
            candidates.push_back({static_cast<Pos>(pos), static_cast<Pos>(q + charLengthAt(working, q))});
    }
    auto textOf = [&](const Candidate& c) { return working.substr(c.begin, c.end - c.begin); };

    // The search's own matches: leftmost, each resuming where the previous one ended.
    std::vector<Pos> listed;
    for (Pos i = 0, resume = 0; i < candidates.size(); ++i) {
        if (candidates[i].begin < resume)
            continue;
        listed.push_back(i);
        resume = candidates[i].end;
    }
    if (listed.empty())
        return Text(working);

    // One id per listed text, numbered in the order of first listing; every candidate learns
    // the id of its text, if that text is listed at all.
    std::vector<std::string_view> texts;
    {
        std::unordered_map<std::string_view, Pos> idOf;
        for (Pos i : listed) {
            const auto [it, added] = idOf.try_emplace(textOf(candidates[i]), static_cast<Pos>(texts.size()));
            if (added)
                texts.push_back(it->first);
        }
        for (Candidate& c : candidates) {
            const auto it = idOf.find(textOf(c));
            if (it != idOf.end())
                c.id = it->second;
        }
    }

    // Where each text stands in the list of matches, grouped by text in list order.
    std::vector<Pos> listStart(texts.size() + 1, 0);
    for (Pos i : listed)
        ++listStart[candidates[i].id + 1];
    for (std::size_t id = 0; id < texts.size(); ++id)
        listStart[id + 1] += listStart[id];
    std::vector<Pos> listPositions(listed.size());
    {
        std::vector<Pos> fill(listStart.begin(), listStart.end() - 1);
        for (Pos i = 0; i < listed.size(); ++i)
            listPositions[fill[candidates[listed[i]].id]++] = i;
    }

    // The first marking of each text, in list order, decides what breaks; ids are numbered in
    // that order. Only a text whose last character is 各 (right after its digits) can break
    // anything, and the occurrence it breaks is the candidate that starts at that 各, which is
    // the next candidate, since no 各 stands inside an amount.
    auto endsWithEach = [&](std::string_view t) {
        return t.size() >= 5 && t.substr(t.size() - 2) == k.each
            && static_cast<unsigned char>(t[t.size() - 3]) < 0x80;
    };
    std::vector<Pos> breakingIds;
    for (Pos id = 0; id < texts.size(); ++id)
        if (endsWithEach(texts[id]))
            breakingIds.push_back(id);
    if (!breakingIds.empty()) {
        std::vector<Pos> slot(texts.size(), never);
        for (Pos b = 0; b < breakingIds.size(); ++b)
            slot[breakingIds[b]] = b;
        std::vector<Pos> start(breakingIds.size() + 1, 0);
        for (const Candidate& c : candidates)
            if (c.id != never && slot[c.id] != never)
                ++start[slot[c.id] + 1];
        for (std::size_t b = 0; b < breakingIds.size(); ++b)
            start[b + 1] += start[b];
        std::vector<Pos> occurrences(start.back());
        {
            std::vector<Pos> fill(start.begin(), start.end() - 1);
            for (Pos c = 0; c < candidates.size(); ++c)
                if (candidates[c].id != never && slot[candidates[c].id] != never)
                    occurrences[fill[slot[candidates[c].id]]++] = c;
        }
        for (Pos b = 0; b < breakingIds.size(); ++b) {
            const Pos i = listPositions[listStart[breakingIds[b]]];
            Pos lastEnd = 0;
            for (Pos o = start[b]; o < start[b + 1]; ++o) {
                const Pos c = occurrences[o];
                const Candidate& occurrence = candidates[c];
                if (occurrence.brokenAt <= i || occurrence.begin < lastEnd)
                    continue;
                lastEnd = occurrence.end;
                if (c + 1 < candidates.size() && candidates[c + 1].begin == occurrence.end - k.each.size()
                    && candidates[c + 1].brokenAt == never)
                    candidates[c + 1].brokenAt = i;
            }
        }
    }

    Text out;
    out.reserve(working.size() + listed.size() * k.mark.size());
    std::size_t pos = 0;
    for (const Candidate& c : candidates) {
        if (c.id == never)
            continue;
        const auto first = listPositions.begin() + static_cast<std::ptrdiff_t>(listStart[c.id]);
        const auto last = listPositions.begin() + static_cast<std::ptrdiff_t>(listStart[c.id + 1]);
        std::size_t marks = static_cast<std::size_t>(last - first);
        if (c.brokenAt != never) {
            if (*first >= c.brokenAt)
                continue;
            if (!once)
                marks = static_cast<std::size_t>(std::lower_bound(first, last, c.brokenAt) - first);
        }
        out.append(working.substr(pos, c.end - pos));
        for (std::size_t m = 0; m < (once ? 1 : marks); ++m)
            out.append(k.mark);
        pos = c.end;
    }
    out.append(working.substr(pos));
    return out;
}

Text markAmountsWith(std::string_view working, bool once)
{
    if (working.size() < std::numeric_limits<std::int32_t>::max())
        return markWith<std::uint32_t>(working, once);
    return markWith<std::size_t>(working, once);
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
