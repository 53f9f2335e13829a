/*
 * Matches Perl-style patterns with PCRE2 on text decoded from GBK, then uses an offset table to
 * turn unit positions back into byte positions. Impl::search does the matching for the one-shot
 * calls, which go through matchRanges and keep their state local, and for the walk of firstMatch
 * and nextMatch. The walk keeps its subject and position in Impl, so a new firstMatch ends the one
 * under way.
 */
#include "support/regex_pattern.h"

#include "text/gbk.h"

// Must be defined before pcre2.h is included: it maps the generic pcre2_ names to the 32-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

namespace lorvane {

struct RegexPattern::Impl {
    struct CodeFree {
        void operator()(pcre2_code* code) const { pcre2_code_free(code); }
    };
    std::unique_ptr<pcre2_code, CodeFree> code;

    // The subject of firstMatch, kept for nextMatch.
    Text subject;
    std::u32string units;
    // Byte position in the subject for a unit index. A match reaching the end reads
    // offsets[units.size()], so the table needs one entry more than there are units.
    std::vector<std::uint32_t> offsets;
    std::size_t resumeAt = 0; // in units

    void reset() { code.reset(); }

    // The next non-empty match at or after unit `start`, as a unit range; false when none.
    using MatchData = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

    // Match data per search run keeps a const pattern free of hidden shared state.
    MatchData newMatchData() const
    {
        return MatchData(pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
    }

    // `start` is moved past the match found, so calling again continues from there. With \d* on
    // "a12", the empty match at 0 moves start to 1, then units 1 to 3 are returned; the empty
    // match at 3 moves start to 4, past the end, and the search stops.
    bool search(const std::u32string& text, std::size_t& start, std::size_t& begin, std::size_t& end,
        pcre2_match_data* matchData) const
    {
        while (start <= text.size()) {
            const int rc = pcre2_match(
                code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, matchData, nullptr);
            // Negative covers both no match and a matching error; either ends the search.
            if (rc < 0)
                return false;
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
            begin = ovector[0];
            end = ovector[1];
            if (end > begin) {
                start = end;
                return true;
            }
            // An empty match is not a match for us; step over it so the search moves on.
            start = end + 1;
        }
        return false;
    }
};

RegexPattern::RegexPattern()
    : m_impl(std::make_unique<Impl>())
{
}

RegexPattern::RegexPattern(std::string_view pattern, int flags)
    : RegexPattern()
{
    compile(pattern, flags);
}

RegexPattern::~RegexPattern() = default;

bool RegexPattern::compile(std::string_view pattern, int flags)
{
    // Dropped first, so that a failed compile leaves the pattern invalid and not still matching
    // the previous expression.
    m_impl->reset();
    std::u32string units;
    std::vector<std::uint32_t> offsets;
    decodeForMatching(pattern, units, offsets);
    // No UTF mode and no UCP: code units are our decoded characters, and \d stays ASCII.
    const std::uint32_t options = (flags & MultiLine) ? PCRE2_MULTILINE : 0;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_impl->code.reset(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(units.data()), units.size(), options, &error, &errorOffset, nullptr));
    if (!m_impl->code)
        return false;
    pcre2_jit_compile(m_impl->code.get(), PCRE2_JIT_COMPLETE); // an interpreter fallback is fine
    return true;
}

bool RegexPattern::isValid() const
{
    return m_impl->code != nullptr;
}

std::vector<std::pair<std::size_t, std::size_t>> RegexPattern::matchRanges(std::string_view text) const
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (!isValid())
        return ranges;
    std::u32string units;
    std::vector<std::uint32_t> offsets;
    decodeForMatching(text, units, offsets);
    std::size_t start = 0, begin = 0, end = 0;
    const auto matchData = m_impl->newMatchData();
    while (m_impl->search(units, start, begin, end, matchData.get()))
        ranges.emplace_back(offsets[begin], offsets[end]);
    return ranges;
}

TextList RegexPattern::allMatchTexts(std::string_view text) const
{
    TextList matches;
    for (const auto& [begin, end] : matchRanges(text))
        matches.emplace_back(text.substr(begin, end - begin));
    return matches;
}

// The replacement goes in literally, without group references. Replacing \d+ with "#" in "a12b"
// copies "a", adds "#", resumes at byte 3 and gives "a#b". An invalid pattern has no ranges, so
// the text comes back unchanged.
Text RegexPattern::replaceAllMatches(std::string_view text, std::string_view replacement) const
{
    Text out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (const auto& [begin, end] : matchRanges(text)) {
        out.append(text.substr(pos, begin - pos));
        out.append(replacement);
        pos = end;
    }
    out.append(text.substr(pos));
    return out;
}

RegexMatch RegexPattern::firstMatch(std::string_view text)
{
    m_impl->subject.assign(text);
    decodeForMatching(m_impl->subject, m_impl->units, m_impl->offsets);
    m_impl->resumeAt = 0;
    return nextMatch();
}

RegexMatch RegexPattern::nextMatch()
{
    RegexMatch match;
    std::size_t begin = 0, end = 0;
    if (!isValid()
        || !m_impl->search(m_impl->units, m_impl->resumeAt, begin, end, m_impl->newMatchData().get())) {
        // One past the last position search accepts, so later calls keep returning not found until
        // firstMatch starts over.
        m_impl->resumeAt = m_impl->units.size() + 1;
        return match;
    }
    match.found = true;
    match.text
        = m_impl->subject.substr(m_impl->offsets[begin], m_impl->offsets[end] - m_impl->offsets[begin]);
    return match;
}

} // namespace lorvane
