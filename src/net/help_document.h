#pragma once

// Page 6's help page as the text browser takes it, and where the running program lives.

#include "settings/settings_store.h"
#include "update/help_source.h"
#include "update/update_network.h"
#include "update/updater.h"

#include <QString>

namespace lorvane::net {

// A page's bytes as text: the charset it declares, else UTF-8 when it is valid UTF-8, else GBK,
// the program's own code page.
QString decodeHelpPage(const HelpPageSource& source);

// The directory and file name of the running executable, for the swap at exit.
ProgramLocation currentProgramLocation();

} // namespace lorvane::net
