#pragma once

#include "ui/designed_page.h"
#include "update/update_network.h"

#include <QUrl>

class QTextBrowser;

namespace lorvane::ui {

// Page 6, " 帮　　助 ": the help page of the update server's site, or the program's own when there
// is no server or it does not answer. It is fetched when the page is first shown, so that a start
// never waits on it.
class SettingsModel;

class HelpPage : public DesignedPage {
    Q_OBJECT

public:
    HelpPage(UpdateNetwork& network, const SettingsModel& settings, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadHelp();
    void openLink(const QUrl& link);

    UpdateNetwork& m_network;
    const SettingsModel& m_settings;
    QTextBrowser* m_browser;
    QUrl m_pageAddress; // where the shown page came from; empty for the built-in page
    bool m_loadRequested = false;
};

} // namespace lorvane::ui
