#pragma once

// Who sent a slip, as a chat program copies a message: the sender's name first, alone on its line
// ("老王"), before a colon ("老王：", "老王:鼠各10") or before the time the message was sent
// ("陈姐 21:03", "陈姐 2026/12/18 21:03:05"); and whether a copied text holds a bet at all.

#include "tally/audit/doubts.h"
#include "text/text.h"

#include <cstddef>
#include <string_view>

namespace lorvane {

struct SlipSender {
    Text name; // GBK, as written; empty when the slip begins with no name
    // One of the book's names. Only a known name is taken off the slip: the book's word that it is
    // a name outweighs the tally's reading of its characters (a 马 or a 小 in it, a time after it).
    bool known = false;
    // The bytes of the slip the name takes, from the slip's start: up to the end of its line with
    // the line break, or up to and with the colon and the blanks after it when the bets follow on
    // the same line. 0 when there is no name.
    std::size_t length = 0;
};

// The sender a slip begins with. `names` are the book's customers. A known name is any of them,
// written exactly; an unknown one must look like a name and like nothing the tally counts: no
// digit, no 各 or =, no blank or punctuation inside, and, alone on its line, no category word and
// at most four characters. A first line the next line's 各 belongs to ("龙马⏎各10") is a bet, never
// a name.
SlipSender slipSender(std::string_view slip, const TextList& names, const DoubtWords& words = tableWords());

// The slip without its known sender's name; unchanged for an unknown or no name.
Text withoutSender(std::string_view slip, const SlipSender& sender);

// Whether the text holds at least one run that reads like a bet: a pair "07=50" (ASCII digits on
// both sides of =) or an each bet "各10", "各号100", "各-90" (各, any of the amount keywords, an
// optional minus, a digit). A chat line such as "好的" or "收到" holds none. `keywordText` is the
// "."-separated keyword list in force (GBK).
bool hasBetLikeRun(std::string_view text, std::string_view keywordText);

} // namespace lorvane
