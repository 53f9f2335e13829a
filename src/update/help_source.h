#pragma once

// The help page on page 6: the update server's "/soft/Help_Tolm.html" when there is a server and
// it answers, otherwise the program's own page.

#include "settings/settings_store.h"
#include "update/update_network.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lorvane {

// A help page is a page of text, not a download.
inline constexpr std::size_t MaxHelpPageBytes = 1024 * 1024;

struct HelpPageSource {
    std::string html; // as the server sent it (its own encoding), or the built-in page in UTF-8
    bool builtIn = true;
};

// The built-in help page, HTML in UTF-8: it goes to the browser as it is, not through the core's
// GBK texts.
std::string_view builtInHelpPage();

// Fetches the server's help page, falling back to the built-in one.
HelpPageSource loadHelpPage(UpdateNetwork& network, const SettingsStore& settings);

} // namespace lorvane
