#pragma once

// Page 6's help page as the text browser takes it, and where the running program lives.

#include "settings/settings_store.h"
#include "update/help_source.h"
#include "update/update_network.h"
#include "update/updater.h"

#include <QString>

namespace lorvane::net {

// The server's help page, or the built-in one when there is no server or it does not answer.
// The GET waits like the update check does; call it when page 6 is first shown.
QString helpPageHtml(UpdateNetwork& network, const SettingsStore& settings);

// A page's bytes as text: the charset it declares, else UTF-8 when it is valid UTF-8, else GBK,
// the program's own code page.
QString decodeHelpPage(const HelpPageSource& source);

// The directory and file name of the running executable, for the swap at exit.
ProgramLocation currentProgramLocation();

} // namespace lorvane::net
