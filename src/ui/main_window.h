#pragma once

#include "customers/book_store.h"
#include "customers/open_book.h"
#include "ui/window_services.h"
#include "update/updater.h"

#include <QMainWindow>
#include <QString>

#include <memory>

namespace lorvane::ui {

class BoardModel;
class BookModel;
class CustomersPage;
class HelpPage;
class PageTabs;
class RiskPage;
class SettingsModel;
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
    // How often the window looks whether the book changed in another window, script or computer.
    static constexpr int ElsewhereLookMs = 3000;

    // `programDir` holds the settings file, the customer book and the running executable an update
    // replaces (normally the executable's directory).
    MainWindow(WindowServices services, const QString& programDir, QWidget* parent = nullptr);
    ~MainWindow() override;

signals:
    // The shut-down started the installed build: the program ends now with this exit code.
    void endProgram(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startUp();
    void shutDown();
    void openWithinScreen(QSize clientSize);

    WindowServices m_services;
    QString m_programDir;
    // The settings file and the settings in force.
    SettingsModel* m_settings;
    BookServerSettings m_bookServer;
    // The embedded file (which keeps the day's copies) or a server book, as the settings' section
    // 数据库 chooses at the start.
    MadeBook m_store;
    Updater m_updater;
    bool m_shutDown = false;
    PageTabs* m_tabs;
    BoardModel* m_board;
    BookModel* m_book;
    SettingsPage* m_settingsPage;
    TallyPage* m_tallyPage;
    RiskPage* m_riskPage;
    CustomersPage* m_customersPage;
    UpdatePage* m_updatePage;
    HelpPage* m_helpPage;
};

} // namespace lorvane::ui
