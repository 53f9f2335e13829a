#pragma once

#include "interaction/prompter.h"

namespace lorvane::ui {

// Message boxes of the running program: modal, over whichever window is active.
class DialogPrompter : public Prompter {
public:
    MessageAnswer message(MessageIcon icon, const Text& title, const Text& text,
        MessageButtons buttons = MessageButtons::Ok) override;
    std::size_t choose(MessageIcon icon, const Text& title, const Text& text, const TextList& buttons,
        std::size_t defaultButton, std::size_t escapeButton) override;
};

// The modal input dialog of the running program. A text typed with a character the program's GBK
// texts cannot hold is refused through `prompter`, naming the character, and counts as cancelled:
// nothing is ever stored under a name with "?" in its place.
class DialogInput : public InputDialog {
public:
    explicit DialogInput(Prompter& prompter)
        : m_prompter(prompter)
    {
    }
    std::optional<Text> askText(const Text& title, const Text& prompt, const Text& initial) override;

private:
    Prompter& m_prompter;
};

} // namespace lorvane::ui
