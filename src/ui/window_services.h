#pragma once

#include "text/interaction.h"
#include "ui/clipboard.h"

namespace lorvane::ui {

// What the window needs from outside itself. The program hands in real dialogs, the system clock
// and the system clipboard; tests hand in scripted ones.
struct WindowServices {
    Prompter& prompter;
    Clock& clock;
    Clipboard& clipboard;
};

} // namespace lorvane::ui
