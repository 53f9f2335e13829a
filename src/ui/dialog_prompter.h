#pragma once

#include "text/interaction.h"

namespace lorvane::ui {

// Message boxes of the running program: modal, over whichever window is active.
class DialogPrompter : public Prompter {
public:
    MessageAnswer message(MessageIcon icon, const Text& title, const Text& text,
        MessageButtons buttons = MessageButtons::Ok) override;
};

} // namespace lorvane::ui
