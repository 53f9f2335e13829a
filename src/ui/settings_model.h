#pragma once

#include "platform/clock.h"
#include "settings/settings_store.h"

#include <QObject>

#include <string>
#include <string_view>

namespace lorvane::ui {

// The settings file and the settings in force, held once: loaded at start-up and replaced when a
// save succeeds. Every page counts, assesses and settles with these values and saves through here;
// none reads or writes the settings file itself.
class SettingsModel : public QObject {
    Q_OBJECT

public:
    explicit SettingsModel(std::string filePath, QObject* parent = nullptr);

    const SettingsValues& values() const { return m_values; }
    // The file, for what is read from it but not counted with (the book's server, the update
    // server); nothing writes to it but this model.
    const SettingsStore& file() const { return m_file; }

    // Reads the file and puts what it holds in force; one that cannot be read leaves the defaults
    // in force, and says so.
    Status load();

    // The keywords and auto-clear count as the user leaves their boxes, saved or not.
    void setTypedTallyOptions(Text keywords, bool autoClear);

    // 保存设置: the options of page 4, in force once the file holds them.
    Status saveSettings(bool filterBrackets, bool autoClear, const Text& keywords, const Text& zodiacYear);
    // Writes the default keywords; the keyword box shows them whatever the outcome.
    Status restoreDefaultKeywords();
    // Taught and forgotten words are written at once, so they are in force at once; a word the tally
    // could not count is refused with the reason.
    Status teachWord(std::string_view word, std::string_view meaning);
    Status forgetWord(std::string_view word);
    // 保存赔率回水: what passed is stored and in force at once, the odds also when the rebate is refused.
    Status saveRiskParameters(std::string_view odds, std::string_view rebate);
    // Settlement odds as typed: valid ones are in force as typed and stored; the file's failure to
    // take them is in the outcome's reports, which then succeeds.
    Status setSettlementOdds(const Text& odds);

    // 监听剪贴板: in force at once and written to the file; a file that does not take it is said in
    // the outcome's reports, and the choice holds until the program ends.
    Status setWatchClipboard(bool on);

    // The lunar year whose signs and elements count now.
    int zodiacYearInForce(const Clock& clock) const;

signals:
    void changed();

private:
    void replace(SettingsValues values);
    void setTaughtWords(TaughtWords words);

    SettingsStore m_file;
    SettingsValues m_values;
};

} // namespace lorvane::ui
