#pragma once

#include "settings/settings_store.h"
#include "text/text.h"
#include "ui/designed_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lorvane::ui {

// Page 4, " 设    置 ": the bracket filter, auto-clear and the amount keywords.
class SettingsPage : public DesignedPage {
    Q_OBJECT

public:
    SettingsPage(SettingsStore& store, QWidget* parent = nullptr);

    // Shows the values the settings file holds (start-up).
    void showSettings(const SettingsValues& values);

signals:
    // What the tally takes from this page as the user leaves it, saved or not.
    void tallyOptionsChanged(const Text& keywordText, bool autoClear);

private:
    Text keywordText() const;
    void announceTallyOptions();
    void updateKeywordPreview();
    void restoreDefaultKeywords();
    void saveSettings();

    SettingsStore& m_store;
    QGroupBox* m_group;
    QCheckBox* m_filterBrackets;
    QCheckBox* m_autoClear;
    QLineEdit* m_keywords;
    QLabel* m_preview;
};

} // namespace lorvane::ui
