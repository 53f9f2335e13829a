/*
 * Stands in for the message box and the clock in tests: each message is stored before its answer
 * is chosen, and the time stays put until a test assigns another.
 */
#pragma once

#include "text/gbk.h"
#include "text/interaction.h"

#include <deque>
#include <string>
#include <vector>

namespace lorvane::test {

// Records every message and answers from a queue (OK when the queue is empty).
class FakePrompter : public Prompter {
public:
    struct Shown {
        MessageIcon icon;
        std::string title; // UTF-8, for readable assertions
        std::string text;
        MessageButtons buttons;
    };

    MessageAnswer message(
        MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons) override
    {
        shown.push_back({icon, gbkToUtf8(title), gbkToUtf8(text), buttons});
        if (answers.empty())
            return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        // Copied before the pop, which destroys the element front() refers to.
        const MessageAnswer next = answers.front();
        answers.pop_front();
        return next;
    }

    std::vector<Shown> shown;
    // Taken front first and returned whatever the buttons; once empty, a YesNo question gets Yes.
    std::deque<MessageAnswer> answers;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(LocalTime time)
        : time(time)
    {
    }
    LocalTime now() const override { return time; }
    LocalTime time;
};

} // namespace lorvane::test
