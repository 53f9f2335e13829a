#pragma once

// Scripted stand-ins for the dialogs and the clock: they record what the window asked and answer
// from a script, so no test ever waits on a real dialog or depends on the hour it runs at. The
// clipboard needs no stand-in: the offscreen platform keeps a real one inside the process.

#include "text/interaction.h"

#include <deque>
#include <functional>
#include <vector>

namespace lorvane::testing {

struct RecordedMessage {
    MessageIcon icon;
    Text title;
    Text text;
    MessageButtons buttons;
};

class ScriptedPrompter : public Prompter {
public:
    MessageAnswer message(
        MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons) override
    {
        messages.push_back({icon, title, text, buttons});
        if (whileShown)
            whileShown();
        if (answers.empty())
            return MessageAnswer::Ok;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<RecordedMessage> messages;
    std::deque<MessageAnswer> answers;
    // Runs while a box is "open", as the user could act while a modal box spins its own loop.
    std::function<void()> whileShown;
};

class FixedClock : public Clock {
public:
    LocalTime now() const override { return time; }
    LocalTime time{2024, 2, 10, 9, 5, 3};
};

} // namespace lorvane::testing
