#pragma once

// The tally written out as its rules read: one replaceAll per keyword, per amount and per category
// word, the bracket rounds one after another, the pair bets through the regular expression, the
// each bets cut at every "元" and counted with splitText, every addition a read and write of the
// entry text. Slow on purpose and obviously right; the tests and the fuzz targets hold the fast
// passes of the engine against it on generated slips.
//
// Where the rules leave a choice, this follows the program's: a closing bracket is searched only
// after the opening one, a segment without "各" adds nothing and reports nothing, and an amount
// outside the 32-bit range counts as mistyped.

#include "board/bet_ledger.h"
#include "interaction/prompter.h"
#include "tally/category_table.h"
#include "tally/tally_notices.h"
#include "tally/taught_words.h"
#include "text/gbk.h"
#include "support/regex_pattern.h"
#include "text/text.h"

#include <algorithm>
#include <vector>

namespace lorvane::literal {

inline Text padByPasses(const Text& slip)
{
    return replaceAll(slip + "      \r\n\r\n", "\r\n", "  \r\n");
}

inline Text filterByPasses(Text text)
{
    const char* pairs[][2]
        = {{"【", "】"}, {"（", "）"}, {"〔", "〕"}, {"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"},
            {"《", "》"}, {"〖", "〗"}, {"〈", "〉"}, {"［", "］"}, {"｛", "｝"}, {"「", "」"}, {"『", "』"}};
    text += "\r\n\r\n";
    for (const auto& pair : pairs) {
        const Text open = gbkText(pair[0]), close = gbkText(pair[1]);
        for (;;) {
            const int a = findText(text, open);
            if (a < 0)
                break;
            const int b = findText(text, close, a + textLength(open));
            if (b < 0)
                break;
            text = replaceAll(text, midBytes(text, a, b + textLength(close) - a), "");
        }
    }
    return text;
}

inline Text normaliseByPasses(Text text, const Text& keywordText)
{
    const Text each = gbkText("各");
    for (const Text& keyword : splitText(keywordText, "."))
        if (!keyword.empty() && findText(text, keyword) > 0)
            text = replaceAll(text, each + keyword, each);
    for (const char* fixed : {"各 ", "各号", "各数", "各码", "各买", "各下", "各压"})
        text = replaceAll(text, gbkText(fixed), each);
    return text;
}

inline Text markByPasses(Text text)
{
    RegexPattern pattern(gbkText("各-?\\d+[^0-9]"), RegexPattern::NoFlags);
    TextList matches;
    for (RegexMatch m = pattern.firstMatch(text); m.found; m = pattern.nextMatch())
        matches.push_back(m.text);
    for (const Text& m : matches)
        text = replaceAll(text, m, m + gbkText("元"));
    return text;
}

inline Text expandByPasses(Text text)
{
    for (const CategoryRow& r : categoryTable())
        text = replaceAll(text, r.word, r.replacement);
    return text;
}

// The replacement text of a taught word in the year: the numbers of its parts, ascending, once each.
inline Text taughtReplacementByRule(const TaughtWord& taught, int year)
{
    bool chosen[50] = {};
    for (const Text& piece : splitText(taught.meaning, ".")) {
        Text part = piece;
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part = part.substr(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.pop_back();
        if (part.empty())
            continue;
        bool tableWord = false;
        for (const CategoryRow& r : categoryTableFor(year).rows()) {
            if (r.word == part) {
                for (int n : r.numbers)
                    chosen[n] = true;
                tableWord = true;
            }
        }
        if (!tableWord)
            chosen[toInteger(part)] = true;
    }
    Text replacement = " ";
    for (int n = 1; n <= 49; ++n)
        if (chosen[n])
            replacement += twoDigit(n) + " ";
    return replacement;
}

// The table's passes with the taught words among them, by the rule of the order: a table word
// that holds a taught word is applied before it, and otherwise the taught words come first, the
// longer before the shorter. Words that do not check, and second ones of a word, are passed over.
inline Text expandByPasses(Text text, int year, const TaughtWords& taught)
{
    std::vector<TaughtWord> waiting;
    for (const TaughtWord& t : taught) {
        bool again = false;
        for (const TaughtWord& w : waiting)
            again = again || w.word == t.word;
        if (checkTaughtWord(t.word, t.meaning).ok() && !again)
            waiting.push_back(t);
    }
    std::stable_sort(waiting.begin(), waiting.end(),
        [](const TaughtWord& a, const TaughtWord& b) { return a.word.size() > b.word.size(); });
    const std::vector<CategoryRow>& rows = categoryTableFor(year).rows();
    for (std::size_t r = 0; r <= rows.size(); ++r) {
        for (auto t = waiting.begin(); t != waiting.end();) {
            bool heldLater = false;
            for (std::size_t later = r; later < rows.size(); ++later)
                heldLater = heldLater || findText(rows[later].word, t->word) > 0;
            if (heldLater) {
                ++t;
                continue;
            }
            text = replaceAll(text, t->word, taughtReplacementByRule(*t, year));
            t = waiting.erase(t);
        }
        if (r < rows.size())
            text = replaceAll(text, rows[r].word, rows[r].replacement);
    }
    return text;
}

inline Text preprocessByPasses(const Text& slip, const Text& keywordText, bool filterBracketsOn)
{
    Text working = padByPasses(slip);
    if (filterBracketsOn)
        working = filterByPasses(working);
    return markByPasses(normaliseByPasses(working, keywordText));
}

// An amount the board can hold: a longer one would wrap into an unrelated value when read.
inline bool fitsInteger(const Text& amountText)
{
    const double value = toNumber(amountText);
    return value >= -2147483648.0 && value <= 2147483647.0;
}

// Returns how many bets carried an amount outside the 32-bit range.
inline int addPairBetsByPasses(const TextList& matches, BetLedger& ledger)
{
    int bad = 0;
    for (const Text& match : matches) {
        const Text amountText = rightBytes(match, textLength(match) - 3);
        const Text numberText = leftBytes(match, 2);
        if (!fitsInteger(amountText)) {
            ++bad;
            continue;
        }
        for (int n = 1; n <= BetLedger::Size; ++n)
            if (numberText == twoDigit(n))
                ledger.addAmount(n, toInteger(amountText));
    }
    return bad;
}

inline void addEachBetsByPasses(const Text& working, BetLedger& ledger, Prompter& prompter)
{
    const Text each = gbkText("各");
    const Text mark = gbkText("元");
    RegexPattern amountPattern("-?\\d+", RegexPattern::NoFlags);
    for (const auto& [first, last] : {std::pair{1, 24}, std::pair{25, 49}}) {
        // The text is cut right after every 元; what follows the last one is no segment.
        TextList segments;
        int begin = 1;
        for (int at = findText(working, mark); at > 0; at = findText(working, mark, at + textLength(mark))) {
            segments.push_back(midBytes(working, begin, at + textLength(mark) - begin));
            begin = at + textLength(mark);
        }
        for (Text segment : segments) {
            const int a = findText(segment, each);
            if (a < 0)
                continue;
            const int f = findText(segment, mark);
            const Text amountText = trimSpaces(midBytes(segment, a + 2, f - a - 2));
            segment = replaceAll(segment, midBytes(segment, a, f - a), "");
            const Text amount = matchText(amountPattern.firstMatch(amountText));
            if (toInteger(amount) == 0 || !fitsInteger(amount)) {
                showNotice(prompter, notices::BadAmount);
                continue;
            }
            for (int n = 1; n <= BetLedger::Size; ++n) {
                const auto occurrences = splitText(segment, twoDigit(n)).size() - 1;
                if (n < first || n > last)
                    continue;
                for (std::size_t i = 0; i < occurrences; ++i)
                    ledger.addAmount(n, toInteger(amount));
            }
        }
    }
}

inline void tallyByPasses(const Text& slip, const Text& keywordText, bool filterBracketsOn, BetLedger& ledger,
    Prompter& prompter, int year = FixedZodiacYear, const TaughtWords& taught = {})
{
    Text working = expandByPasses(preprocessByPasses(slip, keywordText, filterBracketsOn), year, taught);
    RegexPattern pair("\\d\\d=[0-9]+", RegexPattern::MultiLine);
    if (addPairBetsByPasses(pair.allMatchTexts(working), ledger) > 0)
        showNotice(prompter, notices::BadAmount);
    working = pair.replaceAllMatches(working, "");
    addEachBetsByPasses(working, ledger, prompter);
}

} // namespace lorvane::literal
