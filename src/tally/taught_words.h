#pragma once

// Words the bookmaker teaches the tally beside the table's own: "家禽" for the farm animals' signs,
// "前三" for 01.02.03. A taught word counts as the numbers its meaning names in the lunar year the
// tally counts with, so a word made of signs moves with the signs. An empty list counts exactly as
// the table alone.

#include "tally/taught_word.h"
#include "text/text.h"

#include <string_view>
#include <vector>

namespace lorvane {

enum class TaughtWordFault {
    None,
    NoWord, // the word is empty
    HalfWidth, // a digit, letter, blank or other one-byte character, or a broken byte
    MarkCharacter, // 各 or 元, on which a bet turns
    TableWord, // one of the table's own words, whose meaning stands
    NoMeaning, // no part at all
    UnknownPart, // a part that is neither a table word nor a number 01-49
};

struct TaughtWordCheck {
    TaughtWordFault fault = TaughtWordFault::None;
    Text part; // the part an UnknownPart names, GBK

    bool ok() const { return fault == TaughtWordFault::None; }
};

// Whether the tally can count the word: a word of two-byte characters only, without 各 and 元, that
// is not a table word; a meaning of at least one part, each part a table word or a number 1 to 49
// (one or two ASCII digits), blanks around a part and empty parts passed over.
//
// A one-byte character in a word could join the digits of a number or an amount, and 各 and 元 are
// what the each pass reads a bet by. A table word keeps its own meaning: the table is the same for
// every bookmaker, and a slip read by another program must count the same.
TaughtWordCheck checkTaughtWord(std::string_view word, std::string_view meaning);

// Why a word cannot count, in a sentence for the user, GBK; empty when it can.
Text taughtWordFaultText(const TaughtWordCheck& check);

// The numbers the meaning stands for in the lunar year: ascending, each once. Empty when the
// meaning does not check.
std::vector<int> taughtWordNumbers(std::string_view meaning, int year);

// "家禽=牛.马.羊.鸡.狗.猪", GBK: the word as the settings file and the settings page show it.
Text taughtWordLine(const TaughtWord& word);

// A line as the user types it: the word before the first "=" or "＝" (typed with a Chinese input
// method), the meaning after it, each without the blanks around it. A line without either sign is
// a word without a meaning.
TaughtWord taughtWordOfLine(std::string_view line);

// Words of the trade whose meaning every bookmaker reads alike, offered with one click: 家禽, 野兽,
// 前肖, 后肖, 天肖, 地肖, each as its six signs.
const TaughtWords& commonTaughtWords();

} // namespace lorvane
