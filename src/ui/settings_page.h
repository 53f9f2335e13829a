#pragma once

#include "interaction/prompter.h"
#include "platform/clock.h"
#include "tally/taught_words.h"
#include "text/text.h"
#include "ui/designed_page.h"

#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lorvane::ui {

class SettingsModel;

// Page 4, " 设    置 ": the bracket filter, auto-clear and the amount keywords; beside them the
// zodiac year and the taught words.
class SettingsPage : public DesignedPage {
    Q_OBJECT

public:
    // The page shows the settings in force and writes into them: the keywords and auto-clear as
    // they are typed, the rest when a save succeeds.
    SettingsPage(SettingsModel& settings, const Clock& clock, Prompter& prompter, QWidget* parent = nullptr);

    // Shows the settings in force (start-up).
    void showSettings();

    // Teaches the tally a word: written to the file and in force at once; a word the tally cannot
    // count is refused with the reason shown. True when taught.
    bool teach(const TaughtWord& word);

protected:
    // The automatic year is today's: the page shows it anew whenever it comes to the front.
    void showEvent(QShowEvent* event) override;

private:
    Text keywordText() const;
    void announceTallyOptions();
    void updateKeywordPreview();
    void restoreDefaultKeywords();
    void saveSettings();
    void showZodiacChoices(const Text& stored);
    void announceZodiacYear();
    void showTaughtWords();
    void teachTypedWord();
    void forgetSelectedWord();

    SettingsModel& m_settings;
    const Clock& m_clock;
    Prompter& m_prompter;
    QComboBox* m_zodiacYear;
    QLabel* m_zodiacNote;
    QGroupBox* m_group;
    QCheckBox* m_filterBrackets;
    QCheckBox* m_autoClear;
    QLineEdit* m_keywords;
    QLabel* m_preview;
    QListWidget* m_taughtWords;
    QLineEdit* m_taughtLine;
    std::vector<QPushButton*> m_commonWords; // in the order of commonTaughtWords()
    std::optional<std::pair<TaughtWords, int>> m_shownWords; // the list shown, and its year
};

} // namespace lorvane::ui
