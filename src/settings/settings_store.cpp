#include "settings/settings_store.h"

#include "platform/files.h"
#include "settings/ini_file.h"
#include "settings/zodiac_year.h"
#include "text/gbk.h"

#include <array>

namespace lorvane {

namespace {

struct SettingKey {
    Text section;
    Text key;
    Text defaultValue;
};

enum KeyIndex { Odds, Rebate, Keywords, FilterBrackets, AutoClear, SettlementOdds };

// In the order a new file is written, which is also the order a person reading it expects.
const std::array<SettingKey, 6>& settingKeys()
{
    static const std::array<SettingKey, 6> keys = {{
        {gbkText("风险参数"), gbkText("赔率"), "40"},
        {gbkText("风险参数"), gbkText("回水"), "10"},
        {gbkText("设置参数"), gbkText("关键字"), gbkText("号.数.码.买.下.压")},
        {gbkText("设置参数"), gbkText("过滤括号内容"), gbkText("真")},
        {gbkText("设置参数"), gbkText("统计后自动清空单子"), gbkText("真")},
        {gbkText("用户中心"), gbkText("结算赔率"), "40"},
    }};
    return keys;
}

// Not among the keys above: a new file is written, and an old one repaired, exactly as before the
// zodiac year could be set, so that a file without the key keeps every result as it was.
const SettingKey& zodiacYearKey()
{
    static const SettingKey key{gbkText("设置参数"), gbkText("生肖年份"), {}};
    return key;
}

const Text& trueText()
{
    static const Text text = gbkText("真");
    return text;
}

const Text& falseText()
{
    static const Text text = gbkText("假");
    return text;
}

} // namespace

SettingsStore::SettingsStore(std::string filePath)
    : m_path(std::move(filePath))
{
}

Text SettingsStore::readSetting(std::string_view section, std::string_view key) const
{
    return readIniValue(m_path, section, key);
}

bool SettingsStore::writeSetting(std::string_view section, std::string_view key, std::string_view value)
{
    return writeIniValue(m_path, section, key, value);
}

SettingsValues SettingsStore::loadSettings()
{
    const auto& keys = settingKeys();
    const auto read = [&](KeyIndex i) { return readSetting(keys[i].section, keys[i].key); };
    // A key that is present but empty is as good as missing: it gets its default back.
    const auto repair = [&](KeyIndex i) {
        if (read(i).empty())
            writeSetting(keys[i].section, keys[i].key, keys[i].defaultValue);
    };

    // The narrow file calls of the C++ library would read a UTF-8 path in the Windows code page.
    if (fileState(m_path) != FileState::Exists) {
        for (const SettingKey& k : keys)
            writeSetting(k.section, k.key, k.defaultValue);
    }
    for (KeyIndex i : {Odds, Rebate, Keywords, FilterBrackets})
        repair(i);

    // The values come from the file after the repair, so a write that failed shows as empty.
    SettingsValues values;
    values.filterBrackets = read(FilterBrackets) == trueText();
    repair(AutoClear);
    values.autoClear = read(AutoClear) == trueText();
    repair(SettlementOdds);
    values.settlementOdds = read(SettlementOdds);
    values.keywords = read(Keywords);
    values.odds = read(Odds);
    values.rebate = read(Rebate);
    values.zodiacYear = zodiacYearSetting();
    return values;
}

void SettingsStore::saveSettings(bool filterBrackets, bool autoClear, std::string_view keywordText,
    std::optional<std::string_view> zodiacYear)
{
    const auto& keys = settingKeys();
    writeSetting(
        keys[FilterBrackets].section, keys[FilterBrackets].key, filterBrackets ? trueText() : falseText());
    writeSetting(keys[AutoClear].section, keys[AutoClear].key, autoClear ? trueText() : falseText());
    // An empty keyword list would stop every each-format bet from being recognised.
    const std::string_view keywords = keywordText.empty() ? std::string_view(defaultKeywords()) : keywordText;
    writeSetting(keys[Keywords].section, keys[Keywords].key, keywords);
    if (zodiacYear) {
        const SettingKey& key = zodiacYearKey();
        const Text value = validZodiacYearValue(*zodiacYear);
        if (!value.empty() || !readSetting(key.section, key.key).empty())
            writeSetting(key.section, key.key, value);
    }
}

Text SettingsStore::restoreDefaultKeywords()
{
    const auto& keys = settingKeys();
    writeSetting(keys[Keywords].section, keys[Keywords].key, defaultKeywords());
    return defaultKeywords();
}

bool SettingsStore::filterBracketsSetting() const
{
    const auto& keys = settingKeys();
    return readSetting(keys[FilterBrackets].section, keys[FilterBrackets].key) == trueText();
}

bool SettingsStore::writeRiskOdds(std::string_view odds)
{
    const auto& keys = settingKeys();
    return writeSetting(keys[Odds].section, keys[Odds].key, odds);
}

bool SettingsStore::writeRiskRebate(std::string_view rebate)
{
    const auto& keys = settingKeys();
    return writeSetting(keys[Rebate].section, keys[Rebate].key, rebate);
}

Text SettingsStore::zodiacYearSetting() const
{
    const SettingKey& key = zodiacYearKey();
    return validZodiacYearValue(readSetting(key.section, key.key));
}

Text keywordPreview(std::string_view keywordText)
{
    static const Text lead = gbkText("效果：");
    static const Text each = gbkText("各");
    static const Text separator = gbkText("、");
    Text preview = lead;
    for (const Text& piece : splitText(keywordText, "."))
        preview.append(each).append(piece).append(separator);
    return preview;
}

std::string settingsFilePath(const std::string& programDir)
{
    return pathInDirectory(programDir, "Voktolm.ini");
}

const Text& defaultKeywords()
{
    return settingKeys()[Keywords].defaultValue;
}

} // namespace lorvane
