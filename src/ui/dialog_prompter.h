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

// The modal input dialog of the running program.
class DialogInput : public InputDialog {
public:
    std::optional<Text> askText(const Text& title, const Text& prompt, const Text& initial) override;
};

} // namespace lorvane::ui
