#pragma once

#include "interaction/prompter.h"
#include "platform/clock.h"
#include "platform/clipboard.h"
#include "platform/process.h"
#include "update/update_network.h"

#include <string>

namespace lorvane::ui {

// What the window needs from outside itself. The program hands in real dialogs, the system clock
// and the system clipboard; tests hand in scripted ones.
struct WindowServices {
    Prompter& prompter;
    InputDialog& input;
    Clock& clock;
    Clipboard& clipboard;
    // The self-update: the channel to the update server, the start of an installed build, and the
    // running executable's file name in the program directory, the file an update replaces. They
    // outlive the window, which cancels its download when it goes.
    UpdateNetwork& updateNetwork;
    ProcessStarter& starter;
    std::string executableName;
};

} // namespace lorvane::ui
