#pragma once

#include "net/qt_update_network.h"
#include "settings/settings_store.h"
#include "support/fakes.h"
#include "ui/clipboard.h"
#include "ui/main_window.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace lorvane::test {

// Controls many window tests reach for, by object name.
inline const QString TallyList = QStringLiteral("A列表框_用户");
inline const QString CustomerList = QStringLiteral("C列表框_用户");
inline const QString SlipBox = QStringLiteral("A编辑框_单子");
inline const QString TallyButton = QStringLiteral("A超级按钮_统计");

// The window started over a temporary program directory with scripted services.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the window, shown, as the program does. Tests may prepare the settings file first.
    void start();

    QString settingsPath() const;
    SettingsStore settingsFile() const { return SettingsStore(settingsPath().toStdString()); }

    template <typename Control> Control* control(const QString& name) const
    {
        auto* found = m_window->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Brings the control's page to the front and clicks it as a user would.
    void click(const QString& name);
    void type(const QString& name, const QString& text);
    QString textOf(const QString& name) const;
    bool isOn(const QString& name) const;
    // Clicks an entry of page 1's customer list.
    void chooseCustomer(int row);
    // Clicks an entry of a list as the user does, its page brought to the front.
    void choose(const QString& listName, int row);

    std::string bookPath() const;
    // The customer's stored amounts that are not empty, as on disk.
    std::map<int, std::string> storedAmounts(const std::string& name) const;
    void showPageOf(QWidget* control);

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    ScriptedInput m_input;
    // Another input dialog for the window than the scripted one, when set before start().
    InputDialog* m_inputInUse = nullptr;
    FixedClock m_clock;
    ui::SystemClipboard m_clipboard;
    // The real update channel; with no server in the settings file it never goes out.
    std::unique_ptr<net::QtUpdateNetwork> m_network = std::make_unique<net::QtUpdateNetwork>();
    RecordingStarter m_starter;
    // The running executable's name in the program directory, as an update sees it.
    std::string m_executableName = "Voktolm";
    std::unique_ptr<ui::MainWindow> m_window;
};

} // namespace lorvane::test
