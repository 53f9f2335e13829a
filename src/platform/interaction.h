#pragma once

// What an operation needs from the person and the machine around it: message boxes, the input
// dialog, the clipboard and the clock. The window answers with real dialogs; tests answer with
// scripted fakes.

#include "text/text.h"

#include <optional>
#include <string_view>
#include <vector>

namespace lorvane {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a modal message (title and text in GBK) and returns the button pressed.
    virtual MessageAnswer message(
        MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons = MessageButtons::Ok)
        = 0;
};

// A message the program shows. The catalogues hold these as constants, written in this source's
// UTF-8 so that they read as the user sees them; they become GBK only when shown.
struct Notice {
    MessageIcon icon;
    std::string_view title;
    std::string_view text;
};

// The notice as the core handles every text: GBK.
Text noticeTitle(const Notice& notice);
Text noticeText(const Notice& notice);

// Shows a catalogue notice with its own icon.
MessageAnswer showNotice(Prompter& prompter, const Notice& notice, MessageButtons buttons = MessageButtons::Ok);

// A message as an operation produced it, to be shown by whoever applies the operation's outcome.
struct Message {
    MessageIcon icon;
    Text title;
    Text text;
};

Message messageOf(const Notice& notice);

// Collects what an operation would show, in order, answering every box with its default (OK).
// Lets an operation run where no dialog can open, such as off the window's thread.
class MessageLog : public Prompter {
public:
    MessageAnswer message(MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons) override;
    std::vector<Message> messages;
};

// The modal input dialog: a prompt, a title and an initial text (all GBK). Nothing when the user
// cancels.
class InputDialog {
public:
    virtual ~InputDialog() = default;
    virtual std::optional<Text> askText(const Text& title, const Text& prompt, const Text& initial) = 0;
};

// The system clipboard as the trade uses it: plain text in GBK, in and out.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // The clipboard's text, or the empty text when it holds none.
    virtual Text text() const = 0;
    virtual void setText(const Text& text) = 0;
};

struct LocalTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    LocalTime now() const override;
};

// "2024/02/10 09:05:03": the year as plain digits, every other field two digits.
Text formatTimestamp(const LocalTime& t);

} // namespace lorvane
