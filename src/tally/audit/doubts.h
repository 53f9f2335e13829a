#pragma once

// What a careful bookmaker would read twice in a tallied slip. The tally counts by fixed rules and
// says nothing about text it read in a way the customer cannot have meant: a 小 in a customer's
// name counted as 01-24, an amount written in words that makes the tally take the next line's
// number instead, a bet on a word it does not know. The doubts find those places in the audit and
// say, in plain Chinese, what was written and what the tally made of it. They only tell: the board
// is counted exactly as without them.

#include "tally/audit/tally_audit.h"
#include "tally/category_table.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace lorvane {

enum class DoubtKind : std::uint8_t {
    RidingWord, // a category word or number of a line without a bet of its own, counted on a later bet
    AmountElsewhere, // an each bet whose amount is not the one written after its 各
    NotADigit, // a Chinese numeral, full-width digit or ＝ where a number or an amount would stand
    UnknownWord, // a word the tally does not know before 各 and an amount
    StatedTotal, // a total the customer wrote on its own line that differs from what was counted
    GluedWord, // a category word written right after an amount, read as part of that bet and not counted
    SpacedPair, // a pair bet written with blanks around its =, or with a number of one digit
    MissingAmount, // a bet that ends at its 各 or = with no amount
    ShortNumber, // a number written with one digit in a list of numbers
    NumberRange, // "01-05": only the two ends are numbers to the tally
    JoinedNumbers, // "010203": numbers written together, read as every two digits in a row
    AmountAfterHao, // "07号50": number, 号, amount, which the tally reads as no bet
    SplitWord, // "红单双": a compound word the tally reads as two words
    NoEach, // a list and an amount without 各 between them ("蛇 10元", "蛇每个10块")
    AmountFirst, // "各10：01 02 03": the amount before its numbers
    Correction, // a correction or cancel word on a line with bets, counted as new bets
    RepeatWord, // "同上": a bet that refers to another slip
    UnreadBet, // a line that looks like a bet and counted nothing
};

// A rewrite of the slip the doubt offers where one reading is plain: the bytes [begin, end) of the
// slip become `text`, and the unchanged rules then count what the customer meant.
struct SlipRewrite {
    std::size_t begin = 0;
    std::size_t end = 0;
    Text text; // GBK
};

struct Doubt {
    DoubtKind kind = DoubtKind::RidingWord;
    std::int32_t firstLine = 1, lastLine = 1; // 1-based slip lines the doubt is about
    std::size_t row = NoRow; // index into TallyAudit::rows it concerns, or NoRow
    Text reason; // GBK, plain Chinese, naming the text and the effect
    Text word; // UnknownWord: the unknown word as written (GBK), so the window can offer to teach it
    std::optional<SlipRewrite> rewrite;
    static constexpr std::size_t NoRow = std::size_t(-1);
};

// A category word in a text, as the tally reads it: where it stands and what it stands for.
struct WordHit {
    std::size_t pos = 0;
    std::size_t length = 0;
    std::uint64_t numbers = 0; // bit n - 1 for number n
};

// What the doubts must know of the tally whose audit they read: the words it counts (the table of
// its year, and any words it was taught) and the amount keywords it cuts after 各.
struct DoubtWords {
    // Appends the category words of `text` to `hits`, in text order, as the tally replaces them.
    std::function<void(std::string_view text, std::vector<WordHit>& hits)> find;
    // The amount keywords in force besides the fixed ones, "."-separated (GBK).
    Text keywordText;
};

// The words the tally counts with in a lunar year: the table's, and the taught ones among them.
DoubtWords tableWords(int year = FixedZodiacYear, std::string_view keywordText = {}, const TaughtWords& taught = {});

// The doubts of a tallied slip, in slip order. One walk over the slip, plus a look at the few bets
// whose parts stand apart: linear in the slip.
std::vector<Doubt> findDoubts(const TallyAudit& audit, const DoubtWords& words = tableWords());

// Whether any doubt offers a rewrite.
bool anyRewrite(const std::vector<Doubt>& doubts);

// The slip with every rewrite the doubts offer made; a rewrite that overlaps an earlier one is left
// out, so each byte is rewritten once.
Text rewrittenSlip(std::string_view slip, const std::vector<Doubt>& doubts);

} // namespace lorvane
