#pragma once

#include "customers/customer_desk.h"
#include "customers/user_store.h"
#include "settings/settings_store.h"
#include "ui/window_services.h"

#include <QMainWindow>
#include <QString>

namespace lorvane::ui {

class BoardPanel;
class CustomersPage;
class HelpPage;
class PageTabs;
class RiskPage;
class SettingsPage;
class TallyPage;
class UpdatePage;

// Where the window opens: its designed client size and place, moved and shrunk as far as needed to
// stay inside the screen's available area.
QRect windowPlacement(QSize clientSize, const QRect& available);

// The program's one window: the six tab pages, assembled and started in order.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `programDir` holds the settings file and the customer book (normally the executable's
    // directory).
    MainWindow(WindowServices services, const QString& programDir, QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    void startUp();
    void openWithinScreen(QSize clientSize);

    void showCustomerLists(const TextList& entries);
    void apply(const PageCommandOutcome& outcome);
    void saveBoard(int customerRow);

    WindowServices m_services;
    QString m_programDir;
    SettingsStore m_settings;
    UserStore m_store;
    CustomerDesk m_desk;
    PageTabs* m_tabs;
    BoardPanel* m_board;
    SettingsPage* m_settingsPage;
    TallyPage* m_tallyPage;
    RiskPage* m_riskPage;
    CustomersPage* m_customersPage;
    UpdatePage* m_updatePage;
    HelpPage* m_helpPage;
};

} // namespace lorvane::ui
