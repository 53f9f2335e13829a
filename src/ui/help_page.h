#pragma once

#include "ui/designed_page.h"

namespace lorvane::ui {

// Page 6, " 帮　　助 ": the browser for the help page of the update server's site, which it
// loads once the self-update knows that site.
class HelpPage : public DesignedPage {
public:
    explicit HelpPage(QWidget* parent = nullptr);
};

} // namespace lorvane::ui
