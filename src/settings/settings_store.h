#pragma once

#include "text/text.h"

#include <optional>
#include <string>

namespace lorvane {

// What the settings file holds, as the controls show it.
struct SettingsValues {
    Text odds; // 风险参数/赔率
    Text rebate; // 风险参数/回水
    Text keywords; // 设置参数/关键字
    bool filterBrackets = true; // 设置参数/过滤括号内容
    bool autoClear = true; // 设置参数/统计后自动清空单子
    Text settlementOdds; // 用户中心/结算赔率
    // 设置参数/生肖年份: empty (the fixed year), a year from 1900 to 2100, or "自动"; an invalid
    // value reads as empty. See settings/zodiac_year.h for the year it puts in force.
    Text zodiacYear;
};

// The settings file "Voktolm.ini" with Windows private-profile semantics. Sections, keys and
// values are GBK; the file is opened for each read or write.
class SettingsStore {
public:
    explicit SettingsStore(std::string filePath);

    const std::string& filePath() const { return m_path; }

    Text readSetting(std::string_view section, std::string_view key) const;
    bool writeSetting(std::string_view section, std::string_view key, std::string_view value);

    // Creates the file with its defaults when absent, repairs empty keys, returns the values.
    // 生肖年份 is only read: a new file does not get it, and a missing or invalid one stays so.
    SettingsValues loadSettings();
    // Writes the page's values. 生肖年份 is written only when given, and an empty (or invalid)
    // choice is not added to a file that does not hold the key, so such a file stays as it was.
    void saveSettings(bool filterBrackets, bool autoClear, std::string_view keywordText,
        std::optional<std::string_view> zodiacYear = std::nullopt);
    // Writes the default keywords and returns them for the keyword box.
    Text restoreDefaultKeywords();
    // 过滤括号内容 as the file says now; only "真" is true.
    bool filterBracketsSetting() const;
    // 风险参数/赔率 and 风险参数/回水, stored as typed; false when the file could not be written.
    bool writeRiskOdds(std::string_view odds);
    bool writeRiskRebate(std::string_view rebate);
    // 生肖年份 as the file says now, checked: empty, a year from 1900 to 2100, or "自动".
    Text zodiacYearSetting() const;

private:
    std::string m_path;
};

// The preview caption for a keyword text: "效果：" then "各<piece>、" for every piece.
Text keywordPreview(std::string_view keywordText);

// The program directory joined with "Voktolm.ini".
std::string settingsFilePath(const std::string& programDir);

const Text& defaultKeywords(); // "号.数.码.买.下.压"

} // namespace lorvane
