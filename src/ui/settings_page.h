#pragma once

#include "interaction/prompter.h"
#include "platform/clock.h"
#include "settings/settings_store.h"
#include "text/text.h"
#include "ui/designed_page.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lorvane::ui {

// Page 4, " 设    置 ": the bracket filter, auto-clear and the amount keywords.
class SettingsPage : public DesignedPage {
    Q_OBJECT

public:
    SettingsPage(SettingsStore& store, const Clock& clock, Prompter& prompter, QWidget* parent = nullptr);

    // Shows the values the settings file holds (start-up).
    void showSettings(const SettingsValues& values);

signals:
    // What the tally takes from this page as the user leaves it, saved or not.
    void tallyOptionsChanged(const Text& keywordText, bool autoClear);
    // The lunar year whose signs the board shows and the tally counts, after start-up and each save.
    void zodiacYearChanged(int year);

private:
    Text keywordText() const;
    void announceTallyOptions();
    void updateKeywordPreview();
    void restoreDefaultKeywords();
    void saveSettings();
    void showZodiacChoices(const Text& stored);
    void announceZodiacYear();

    SettingsStore& m_store;
    const Clock& m_clock;
    Prompter& m_prompter;
    QComboBox* m_zodiacYear;
    QLabel* m_zodiacNote;
    QGroupBox* m_group;
    QCheckBox* m_filterBrackets;
    QCheckBox* m_autoClear;
    QLineEdit* m_keywords;
    QLabel* m_preview;
};

} // namespace lorvane::ui
