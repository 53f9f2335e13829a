#pragma once

// Slips straight from the chat: what a change of the clipboard brings to the slip box while
// 监听剪贴板 is on. Plain rules without widgets, so that tests read them on their own; the tally
// page asks them at each change and does what they say. Nothing here counts: a slip that comes
// in waits for 统计 like a typed one.

#include "text/text.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

namespace lorvane::ui {

class SlipFeed {
public:
    // Beyond this many slips waiting the clerk has lost track; a slip copied then is refused and
    // the page says so, rather than let it sit unseen at the end of a long line.
    static constexpr std::size_t MaxWaiting = 20;

    enum class Arrival {
        Own, // the program's own copy (复制, 复制上报数据, a statement)
        Repeat, // the same text again, as a chat program or the system may announce one copy twice
        NotASlip, // no bet-like run in it: a chat line, a picture's caption
        IntoBox, // the slip box is free: the slip goes in now
        Waiting, // the box holds a slip not yet counted: it waits its turn
        Refused, // too many wait already
    };

    // A new text on the clipboard. `own`: the program put it there; `boxFree`: the slip box is
    // empty or holds a slip already counted. On IntoBox the caller shows `text` in the box.
    Arrival offer(const Text& text, bool own, bool boxFree, std::string_view keywordText);

    // Once the box is counted, cleared or given up: the slip next in line, if one waits.
    std::optional<Text> takeNext();
    std::size_t waiting() const { return m_waiting.size(); }

    // From now on only a change counts: what the clipboard holds when the watch starts was copied
    // before, and is not taken.
    void startFrom(const Text& current);

private:
    std::deque<Text> m_waiting;
    Text m_last;
};

} // namespace lorvane::ui
