#pragma once

#include "interaction/outcome.h"
#include "tally/taught_words.h"
#include "text/text.h"

#include <functional>
#include <optional>
#include <string>

namespace lorvane {

class IniDocument;

// What the settings file holds, as the controls show it.
struct SettingsValues {
    Text odds; // 风险参数/赔率
    Text rebate; // 风险参数/回水
    Text keywords; // 设置参数/关键字
    bool filterBrackets = true; // 设置参数/过滤括号内容
    bool autoClear = true; // 设置参数/统计后自动清空单子
    Text settlementOdds; // 用户中心/结算赔率
    // 设置参数/生肖年份: empty or "自动" (the lunar year of today's date), or a year from 1900 to
    // 2100 that pins it; an invalid value reads as empty. See settings/zodiac_year.h.
    Text zodiacYear;
    // 类别词: every key a word, its value the meaning, in file order. Held as the file has them,
    // also those the tally cannot count (checkTaughtWord tells which), so that the page shows them.
    TaughtWords taughtWords;
    // 设置参数/监听剪贴板: a slip copied in a chat program comes into the slip box by itself. Off
    // unless the file says "真"; a new file does not get the key.
    bool watchClipboard = false;

    bool operator==(const SettingsValues&) const = default;
};

// The values in force when the file gives none: "40", "10", the default keywords, both switches
// on, "40", the zodiac year of today's date, and no taught words.
SettingsValues defaultSettings();

// The settings file "Voktolm.ini" with Windows private-profile semantics. Sections, keys and
// values are GBK; the file is opened for each read or write, and only a regular file is ever
// opened or replaced. A file written by hand in UTF-8 is read as such (see IniDocument).
//
// A write that fails leaves the file byte for byte as it was and says why: the reports name the
// file and the reason (settings/settings_notices.h).
class SettingsStore {
public:
    explicit SettingsStore(std::string filePath);

    const std::string& filePath() const { return m_path; }

    // The empty text when the file, section or key is missing or the file cannot be read.
    Text readSetting(std::string_view section, std::string_view key) const;
    [[nodiscard]] Status writeSetting(std::string_view section, std::string_view key, std::string_view value);

    // Creates the file with its defaults when absent, repairs empty keys, and returns the values
    // in force, which are always there. A file that cannot be read is reported and left alone,
    // and the defaults are in force; a creation or repair that cannot be written is reported, and
    // the defaults are in force for the keys it would have written.
    // 生肖年份 and 类别词 are only read: a new file does not get them, and a missing or invalid one
    // stays so.
    [[nodiscard]] Outcome<SettingsValues> loadSettings();
    // Writes the page's values at once: all of them or, on failure, none. 生肖年份 is written only
    // when given, and an empty (or invalid) choice is not added to a file that does not hold the
    // key, so such a file stays as it was.
    [[nodiscard]] Status saveSettings(bool filterBrackets, bool autoClear, std::string_view keywordText,
        std::optional<std::string_view> zodiacYear = std::nullopt);
    // Writes the default keywords (defaultKeywords(), for the keyword box whatever the outcome).
    [[nodiscard]] Status restoreDefaultKeywords();
    // 过滤括号内容 as the file says now; only "真" is true. While the file is missing or cannot be
    // read the default, on, is in force, as it is after loadSettings.
    bool filterBracketsSetting() const;
    // 风险参数/赔率 and 风险参数/回水, stored as typed.
    [[nodiscard]] Status writeRiskOdds(std::string_view odds);
    [[nodiscard]] Status writeRiskRebate(std::string_view rebate);
    // 监听剪贴板, written at once as "真" or "假".
    [[nodiscard]] Status writeWatchClipboard(bool on);
    // 生肖年份 as the file says now, checked: empty, a year from 1900 to 2100, or "自动".
    Text zodiacYearSetting() const;

    // Teaches the tally a word: writes 类别词/<word>=<meaning> at once, replacing the meaning of a
    // word taught before, and returns the taught words as the file now holds them. A word the tally
    // could not count (checkTaughtWord) is refused with the reason, and the file is left alone.
    // Blanks around word and meaning do not count.
    [[nodiscard]] Outcome<TaughtWords> teachWord(std::string_view word, std::string_view meaning);
    // Deletes a taught word at once and returns the taught words as the file now holds them; a word
    // that is not there changes nothing.
    [[nodiscard]] Outcome<TaughtWords> forgetWord(std::string_view word);

private:
    // Reads the file, lets `edit` change it in memory (false: refused), and stores it when changed.
    // With `after`, also gives the document as stored (or as it was, when nothing changed).
    Status change(const std::function<bool(IniDocument&)>& edit, IniDocument* after = nullptr);
    Outcome<TaughtWords> changeTaughtWords(const std::function<bool(IniDocument&)>& edit);

    std::string m_path;
};

// The values the content of a settings file puts in force, as loadSettings gives them after the
// repair, without writing anything: a missing or empty key has its default.
SettingsValues settingsOfContent(std::string content);

// The preview caption for a keyword text: "效果：" then "各<piece>、" for every piece.
Text keywordPreview(std::string_view keywordText);

// The program directory joined with "Voktolm.ini".
std::string settingsFilePath(const std::string& programDir);

const Text& defaultKeywords(); // "号.数.码.买.下.压"

} // namespace lorvane
