#pragma once

// Scripted stand-ins for the dialogs, the clipboard and the clock: they record what an operation
// asked and answer from a script, so no test ever waits on a real dialog or depends on the hour it
// runs at.

#include "interaction/prompter.h"
#include "platform/clock.h"
#include "platform/clipboard.h"
#include "platform/process.h"
#include "text/gbk.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lorvane::test {

// A program literal (this source is UTF-8) as the GBK bytes the core works in.
inline Text gbk(std::string_view utf8)
{
    return utf8ToGbk(utf8);
}

struct RecordedMessage {
    MessageIcon icon;
    Text title; // GBK, as shown
    Text text;
    MessageButtons buttons;
    TextList choices; // the captions of a question with buttons of its own
};

// Records every message and answers from a queue; with the queue empty it answers OK, or Yes to a
// question.
class ScriptedPrompter : public Prompter {
public:
    MessageAnswer message(
        MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons) override
    {
        messages.push_back({icon, title, text, buttons, {}});
        if (whileShown)
            whileShown();
        if (answers.empty())
            return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // A question with buttons of its own takes its answer (a button's index) from `chosen`; with
    // that queue empty, the default button.
    std::size_t choose(MessageIcon icon, const Text& title, const Text& text, const TextList& buttons,
        std::size_t defaultButton, std::size_t) override
    {
        messages.push_back({icon, title, text, MessageButtons::Ok, buttons});
        if (whileShown)
            whileShown();
        if (chosen.empty())
            return defaultButton;
        const std::size_t answer = chosen.front();
        chosen.pop_front();
        return answer;
    }

    std::vector<RecordedMessage> messages;
    std::deque<MessageAnswer> answers;
    std::deque<std::size_t> chosen;
    // Runs while a box is "open", as the user could act while a modal box spins its own loop.
    std::function<void()> whileShown;
};

// Records every question and answers from a queue; with the queue empty the user cancels.
class ScriptedInput : public InputDialog {
public:
    struct Asked {
        Text title;
        Text prompt;
        Text initial;
    };

    std::optional<Text> askText(const Text& title, const Text& prompt, const Text& initial) override
    {
        asked.push_back({title, prompt, initial});
        if (answers.empty())
            return std::nullopt;
        std::optional<Text> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Asked> asked;
    std::deque<std::optional<Text>> answers;
};

// A clipboard another program may change: `copyElsewhere` is what a chat program's copy does.
class FakeClipboard : public Clipboard {
public:
    Text text() const override { return content; }
    void watch(std::function<void()> changed) override { watcher = std::move(changed); }
    void copyElsewhere(const Text& text)
    {
        content = text;
        if (watcher)
            watcher();
    }
    Text content;
    std::function<void()> watcher;

protected:
    void put(const Text& text) override
    {
        content = text;
        if (watcher)
            watcher();
    }
};

// Records the programs the self-update would start, and starts none.
class RecordingStarter : public ProcessStarter {
public:
    bool startDetached(const std::string& program, const std::string& workingDir) override
    {
        started.push_back({program, workingDir});
        return succeed;
    }

    struct Start {
        std::string program;
        std::string workingDir;
    };
    std::vector<Start> started;
    bool succeed = true;
};

class FixedClock : public Clock {
public:
    FixedClock() = default;
    explicit FixedClock(LocalTime time)
        : time(time)
    {
    }
    LocalTime now() const override { return time; }
    LocalTime time{2024, 2, 10, 9, 5, 3};
};

} // namespace lorvane::test
