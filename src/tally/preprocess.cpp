#include "tally/tally_engine.h"

#include "tally/audit/slip_trace.h"
#include "tally/tally_words.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <limits>
#include <optional>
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

// Two blanks go before every line break, found as replaceAll finds them; the trace learns that the
// padding at the end comes from the slip's last character and each pair of blanks from the one
// before it.
Text padSlip(std::string_view slip, SlipTrace* trace)
{
    Text padded;
    padded.reserve(slip.size() + 10);
    padded.append(slip).append("      \r\n\r\n");
    std::optional<SlipTrace::Rewrite> rewrite;
    if (trace) {
        trace->appended(padded.size() - slip.size());
        const auto lines = static_cast<std::size_t>(std::count(padded.begin(), padded.end(), '\n'));
        rewrite.emplace(*trace, SlipTrace::Rewrite::Drops::Forgotten, 2 * lines + 2);
    }
    SlipTrace::Rewrite* told = rewrite ? &*rewrite : nullptr;
    Text out;
    out.reserve(padded.size() + padded.size() / 8);
    std::size_t pos = 0;
    for (std::size_t at = findAtCharStart(padded, "\r\n"); at != std::string_view::npos;
         at = findAtCharStart(padded, "\r\n", pos)) {
        out.append(padded.view().substr(pos, at - pos)).append("  \r\n");
        keepText(told, pos, at - pos);
        insertText(told, 2);
        keepText(told, at, 2);
        pos = at + 2;
    }
    out.append(padded.view().substr(pos));
    keepText(told, pos, padded.size() - pos);
    if (rewrite)
        rewrite->finish();
    return out;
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

// Cuts the keyword after every 各<keyword> (`withEach`), as replacing that text by 各 does, and
// tells the trace; nothing when the text holds none.
std::optional<Text> cutKeyword(
    std::string_view text, std::string_view withEach, std::size_t eachSize, SlipTrace* trace)
{
    std::size_t at = findAtCharStart(text, withEach);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::optional<SlipTrace::Rewrite> rewrite;
    if (trace)
        rewrite.emplace(*trace);
    SlipTrace::Rewrite* told = rewrite ? &*rewrite : nullptr;
    Text out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (; at != std::string_view::npos; at = findAtCharStart(text, withEach, pos)) {
        out.append(text.substr(pos, at + eachSize - pos));
        keepText(told, pos, at + eachSize - pos);
        pos = at + withEach.size();
    }
    out.append(text.substr(pos));
    keepText(told, pos, text.size() - pos);
    if (rewrite)
        rewrite->finish();
    return out;
}

} // namespace

Text normaliseKeywords(std::string_view working, std::string_view keywordText, SlipTrace* trace)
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
        std::optional<SlipTrace::Rewrite> rewrite;
        if (trace)
            rewrite.emplace(*trace);
        SlipTrace::Rewrite* told = rewrite ? &*rewrite : nullptr;
        Text out;
        out.reserve(working.size());
        std::size_t pos = 0;
        for (;;) {
            const std::size_t at = findAtCharStart(working, k.each, pos);
            if (at == std::string_view::npos)
                break;
            out.append(working.substr(pos, at + k.each.size() - pos));
            keepText(told, pos, at + k.each.size() - pos);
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
        keepText(told, pos, working.size() - pos);
        if (rewrite)
            rewrite->finish();
        return out;
    }

    // Otherwise each keyword is its own pass, as written. Most cannot match anywhere; a table of
    // the bytes that stand right after each 各 tells so without reading the text again.
    Text text(working);
    EachFollowers followers(text, k.each);
    for (std::string_view keyword : chain) {
        if (!followers.mayPrecede(keyword))
            continue;
        std::optional<Text> cut = cutKeyword(text, k.each + Text(keyword), k.each.size(), trace);
        if (!cut)
            continue;
        text = std::move(*cut);
        followers = EachFollowers(text, k.each);
    }
    return text;
}

// Marking replaces, for every match of 各-?\d+[^0-9] in turn, every occurrence of its text by
// itself and "元". Done literally that is a pass over the whole slip per amount. It is computed
// here in two passes with the same result, from what an occurrence can and cannot be:
// - a match text is 各, an optional minus, digits, and one character that is no digit; an
//   inserted 元 always follows such a character, so it never becomes part of a new occurrence;
// - an occurrence can only be broken by a 元 inserted right after its leading 各, which happens
//   when the occurrence just before it ends in that 各 and is marked;
// - such breaks happen only the first time a text is marked: later markings of the same text
//   meet the same unbroken occurrences and break nothing new.
// So each occurrence receives one 元 for every listed copy of its text that comes before the
// moment it was broken, and whether and when it is broken follows from the occurrence before it.
namespace {

// A place where the pattern matches at a character start, whether or not the left-to-right search
// lands on it. Digits are maximal, so the character after them is never a digit.
struct AmountPlace {
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<AmountPlace> amountPlaceFrom(std::string_view working, std::size_t from)
{
    const Text& each = eachKeyword();
    for (std::size_t pos = findAtCharStart(working, each, from); pos != std::string_view::npos;
         pos = findAtCharStart(working, each, pos + each.size())) {
        std::size_t q = pos + each.size();
        if (q < working.size() && working[q] == '-')
            ++q;
        const std::size_t digits = q;
        while (q < working.size() && working[q] >= '0' && working[q] <= '9')
            ++q;
        if (q > digits && q < working.size())
            return AmountPlace{pos, q + charLengthAt(working, q)};
    }
    return std::nullopt;
}

} // namespace

Text markAmountsWith(std::string_view working, AmountMarks marks, SlipTrace* trace)
{
    const bool once = marks == AmountMarks::OnePerPlace;
    const Keywords& k = keywords();
    constexpr std::size_t never = std::numeric_limits<std::size_t>::max();
    auto textOf = [&](const AmountPlace& a) { return working.substr(a.begin, a.end - a.begin); };

    // The search's own matches, leftmost, each resuming where the previous one ended: for every
    // text, where it first stands in their list and, to count marks, everywhere it stands.
    struct Listing {
        std::size_t first = never;
        std::vector<std::size_t> positions;
    };
    std::unordered_map<std::string_view, Listing> listings;
    std::size_t listed = 0;
    for (std::size_t resume = 0;;) {
        const std::optional<AmountPlace> match = amountPlaceFrom(working, resume);
        if (!match)
            break;
        Listing& listing = listings[textOf(*match)];
        if (listing.first == never)
            listing.first = listed;
        if (!once)
            listing.positions.push_back(listed);
        ++listed;
        resume = match->end;
    }
    if (listed == 0)
        return Text(working);
    std::optional<SlipTrace::Rewrite> rewrite;
    if (trace)
        rewrite.emplace(*trace, SlipTrace::Rewrite::Drops::Forgotten, 2 * listed + 2);
    SlipTrace::Rewrite* told = rewrite ? &*rewrite : nullptr;

    // Every place of a listed text, in text order. A place is broken when the place just before
    // it ends in its 各 and that one is replaced, at the first marking of its own text; a place is
    // replaced at that time unless it was broken before, or the place before it has the same text
    // and was replaced then (the search does not overlap itself).
    Text out;
    out.reserve(working.size() + listed * k.mark.size());
    std::size_t pos = 0;
    struct Previous {
        AmountPlace place;
        const Listing* listing = nullptr;
        bool replacedAtFirst = false;
    } previous;
    for (std::size_t from = 0;;) {
        const std::optional<AmountPlace> place = amountPlaceFrom(working, from);
        if (!place)
            break;
        from = place->begin + k.each.size();
        const auto found = listings.find(textOf(*place));
        const Listing* listing = found == listings.end() ? nullptr : &found->second;
        const bool joined = previous.listing && previous.place.end == place->begin + k.each.size();
        const std::size_t brokenAt = joined && previous.replacedAtFirst ? previous.listing->first : never;
        previous = {*place, listing,
            listing && brokenAt > listing->first
                && !(joined && previous.listing == listing && previous.replacedAtFirst)};
        if (!listing || listing->first >= brokenAt)
            continue;
        std::size_t count = 1;
        if (!once)
            count = static_cast<std::size_t>(
                std::lower_bound(listing->positions.begin(), listing->positions.end(), brokenAt)
                - listing->positions.begin());
        out.append(working.substr(pos, place->end - pos));
        keepText(told, pos, place->end - pos);
        for (std::size_t m = 0; m < count; ++m)
            out.append(k.mark);
        insertText(told, count * k.mark.size());
        pos = place->end;
    }
    out.append(working.substr(pos));
    keepText(told, pos, working.size() - pos);
    if (rewrite)
        rewrite->finish();
    return out;
}

Text markAmountsOnce(std::string_view working, SlipTrace* trace)
{
    return markAmountsWith(working, AmountMarks::OnePerPlace, trace);
}

} // namespace lorvane
