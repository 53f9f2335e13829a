#pragma once

// How the window and the tool ask the person in front of them: message boxes and the input
// dialog. Only the faces (the window, the command-line tool) hold one; a core command returns its
// reports and lets its caller ask between steps.

#include "interaction/notice.h"
#include "text/text.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace lorvane {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a modal message (title and text in GBK) and returns the button pressed.
    virtual MessageAnswer message(
        MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons = MessageButtons::Ok)
        = 0;
    // A question with buttons of its own (GBK captions, left to right); returns the index of the
    // button pressed. Enter presses `defaultButton`; Escape or closing the box presses
    // `escapeButton`, so a question whose safe answer is "no" can never be passed by accident.
    virtual std::size_t choose(MessageIcon icon, const Text& title, const Text& text, const TextList& buttons,
        std::size_t defaultButton, std::size_t escapeButton)
        = 0;
};

// Shows a catalogue notice, or a report of one, with its own icon.
MessageAnswer showNotice(Prompter& prompter, const Notice& notice, MessageButtons buttons = MessageButtons::Ok);
MessageAnswer showReport(Prompter& prompter, const Report& report, MessageButtons buttons = MessageButtons::Ok);
// Shows each in order.
void showReports(Prompter& prompter, const Reports& reports);

// The modal input dialog: a prompt, a title and an initial text (all GBK). Nothing when the user
// cancels.
class InputDialog {
public:
    virtual ~InputDialog() = default;
    virtual std::optional<Text> askText(const Text& title, const Text& prompt, const Text& initial) = 0;
};

} // namespace lorvane
