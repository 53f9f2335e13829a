#pragma once

#include "platform/interaction.h"

namespace lorvane::ui {

// What the window needs from outside itself. The program hands in real dialogs, the system clock
// and the system clipboard; tests hand in scripted ones.
struct WindowServices {
    Prompter& prompter;
    InputDialog& input;
    Clock& clock;
    Clipboard& clipboard;
};

} // namespace lorvane::ui
