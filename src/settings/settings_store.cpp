#include "settings/settings_store.h"

#include "platform/files.h"
#include "settings/ini_file.h"
#include "settings/settings_notices.h"
#include "settings/zodiac_year.h"
#include "text/gbk.h"

#include <array>
#include <vector>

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
// zodiac year could be set. Without the key the year follows today's date, as 自动 does.
const SettingKey& zodiacYearKey()
{
    static const SettingKey key{gbkText("设置参数"), gbkText("生肖年份"), {}};
    return key;
}

// Not among the keys above either: off until the user ticks it on page 1.
const SettingKey& watchClipboardKey()
{
    static const SettingKey key{gbkText("设置参数"), gbkText("监听剪贴板"), {}};
    return key;
}

// The section of the taught words, one key a word. Never written at creation or repair: without
// it the tally counts with the table alone.
const Text& taughtWordsSection()
{
    static const Text section = gbkText("类别词");
    return section;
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

// The names the program writes, in UTF-8: one of them in a file's UTF-8 bytes tells a file written
// by hand in UTF-8 from a GBK one.
const std::vector<std::string>& knownNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const SettingKey& k : settingKeys()) {
            all.push_back(gbkToUtf8(k.section));
            all.push_back(gbkToUtf8(k.key));
        }
        all.push_back(gbkToUtf8(zodiacYearKey().key));
        all.push_back(gbkToUtf8(watchClipboardKey().key));
        all.push_back(gbkToUtf8(taughtWordsSection()));
        return all;
    }();
    return names;
}

Text reasonText(const FileStatus& status)
{
    namespace reasons = notices::settings_reasons;
    switch (status.fault) {
    case FileFault::None:
    case FileFault::Other:
        break;
    case FileFault::Missing:
        return gbkText(reasons::Missing);
    case FileFault::Directory:
        return gbkText(reasons::Directory);
    case FileFault::NotAFile:
        return gbkText(reasons::NotAFile);
    case FileFault::NoFolder:
        return gbkText(reasons::NoFolder);
    case FileFault::AccessDenied:
        return gbkText(reasons::AccessDenied);
    case FileFault::DiskFull:
        return gbkText(reasons::DiskFull);
    case FileFault::ReadOnlyDisk:
        return gbkText(reasons::ReadOnlyDisk);
    }
    return gbkText(reasons::SystemError) + utf8ToGbk(status.systemText);
}

// Paths are UTF-8 everywhere below the window; a message is GBK.
Report fileReport(const Notice& notice, const std::string& path, Text reason)
{
    return Report(notice, {utf8ToGbk(path), std::move(reason)});
}

Report fileReport(const Notice& notice, const std::string& path, const FileStatus& status)
{
    return fileReport(notice, path, reasonText(status));
}

TaughtWords taughtWordsOf(const IniDocument& document)
{
    TaughtWords words;
    for (IniEntry& entry : document.entries(taughtWordsSection()))
        words.push_back({std::move(entry.key), std::move(entry.value)});
    return words;
}

// Gives every key its default that reads empty (all of them in a new file, in the order of the
// table), in memory. The whole repair is one replacement of the file, with the same bytes as writing
// the keys one by one.
void repair(IniDocument& document, bool creating)
{
    const auto& keys = settingKeys();
    if (creating) {
        for (const SettingKey& k : keys)
            document.set(k.section, k.key, k.defaultValue);
    }
    for (KeyIndex i : {Odds, Rebate, Keywords, FilterBrackets, AutoClear, SettlementOdds}) {
        if (document.read(keys[i].section, keys[i].key).empty())
            document.set(keys[i].section, keys[i].key, keys[i].defaultValue);
    }
}

// The values of a repaired document: whether or not it could be stored, the defaults are in force
// for the keys it lacked.
SettingsValues valuesOf(const IniDocument& document)
{
    const auto& keys = settingKeys();
    const auto read = [&](KeyIndex i) { return document.read(keys[i].section, keys[i].key); };
    SettingsValues values;
    values.odds = read(Odds);
    values.rebate = read(Rebate);
    values.keywords = read(Keywords);
    values.filterBrackets = read(FilterBrackets) == trueText();
    values.autoClear = read(AutoClear) == trueText();
    values.settlementOdds = read(SettlementOdds);
    values.zodiacYear = validZodiacYearValue(document.read(zodiacYearKey().section, zodiacYearKey().key));
    values.taughtWords = taughtWordsOf(document);
    values.watchClipboard = document.read(watchClipboardKey().section, watchClipboardKey().key) == trueText();
    return values;
}

} // namespace

SettingsValues defaultSettings()
{
    const auto& keys = settingKeys();
    SettingsValues values;
    values.odds = keys[Odds].defaultValue;
    values.rebate = keys[Rebate].defaultValue;
    values.keywords = keys[Keywords].defaultValue;
    values.filterBrackets = keys[FilterBrackets].defaultValue == trueText();
    values.autoClear = keys[AutoClear].defaultValue == trueText();
    values.settlementOdds = keys[SettlementOdds].defaultValue;
    return values;
}

SettingsStore::SettingsStore(std::string filePath)
    : m_path(std::move(filePath))
{
}

Text SettingsStore::readSetting(std::string_view section, std::string_view key) const
{
    const IniFileRead file = readIniFile(m_path, knownNames());
    return file.document ? file.document->read(section, key) : Text();
}

Status SettingsStore::change(const std::function<bool(IniDocument&)>& edit, IniDocument* after)
{
    IniFileRead file = readIniFile(m_path, knownNames());
    // A file that is there but cannot be read is never replaced: it may hold what the user wants
    // kept, and a folder, pipe or device under the name is not ours to replace.
    if (!file.document && file.status.fault != FileFault::Missing)
        return fileReport(notices::SettingsNotSaved, m_path, file.status);
    IniDocument document = file.document ? std::move(*file.document) : IniDocument();
    if (!edit(document))
        return fileReport(notices::SettingsNotSaved, m_path, gbkText(notices::settings_reasons::NotWritable));
    Status done(Done{});
    if (document.changed()) {
        const FileStatus stored = storeIniFile(m_path, document);
        if (!stored)
            return fileReport(notices::SettingsNotSaved, m_path, stored);
        if (document.turnedIntoGbk())
            done.report(Report(notices::SettingsStoredAsGbk, {utf8ToGbk(m_path)}));
    }
    if (after)
        *after = std::move(document);
    return done;
}

Status SettingsStore::writeSetting(std::string_view section, std::string_view key, std::string_view value)
{
    return change([&](IniDocument& document) { return document.set(section, key, value); });
}

Outcome<SettingsValues> SettingsStore::loadSettings()
{
    IniFileRead file = readIniFile(m_path, knownNames());
    if (!file.document && file.status.fault != FileFault::Missing) {
        // Nothing is written: whatever stands under the name stays as it is.
        Outcome<SettingsValues> loaded(defaultSettings());
        loaded.report(fileReport(notices::SettingsNotRead, m_path, file.status));
        return loaded;
    }
    const bool creating = !file.document;
    IniDocument document = creating ? IniDocument() : std::move(*file.document);
    // A key that is present but empty is as good as missing: it gets its default back.
    repair(document, creating);
    Outcome<SettingsValues> loaded(valuesOf(document));

    if (document.changed()) {
        const FileStatus stored = storeIniFile(m_path, document);
        if (!stored)
            loaded.report(fileReport(
                creating ? notices::SettingsNotCreated : notices::SettingsNotRepaired, m_path, stored));
        else if (document.turnedIntoGbk())
            loaded.report(Report(notices::SettingsStoredAsGbk, {utf8ToGbk(m_path)}));
    }
    return loaded;
}

Status SettingsStore::saveSettings(bool filterBrackets, bool autoClear, std::string_view keywordText,
    std::optional<std::string_view> zodiacYear)
{
    const auto& keys = settingKeys();
    // An empty keyword list would stop every each-format bet from being recognised.
    const std::string_view keywords = keywordText.empty() ? std::string_view(defaultKeywords()) : keywordText;
    return change([&](IniDocument& document) {
        bool accepted = document.set(keys[FilterBrackets].section, keys[FilterBrackets].key,
                            filterBrackets ? trueText() : falseText())
            && document.set(
                keys[AutoClear].section, keys[AutoClear].key, autoClear ? trueText() : falseText())
            && document.set(keys[Keywords].section, keys[Keywords].key, keywords);
        if (accepted && zodiacYear) {
            const SettingKey& key = zodiacYearKey();
            const Text value = validZodiacYearValue(*zodiacYear);
            if (!value.empty() || !document.read(key.section, key.key).empty())
                accepted = document.set(key.section, key.key, value);
        }
        return accepted;
    });
}

Status SettingsStore::restoreDefaultKeywords()
{
    const auto& keys = settingKeys();
    return writeSetting(keys[Keywords].section, keys[Keywords].key, defaultKeywords());
}

bool SettingsStore::filterBracketsSetting() const
{
    const auto& keys = settingKeys();
    const IniFileRead file = readIniFile(m_path, knownNames());
    // Without a file the tally runs as start-up left it: on the default.
    if (!file.document)
        return defaultSettings().filterBrackets;
    return file.document->read(keys[FilterBrackets].section, keys[FilterBrackets].key) == trueText();
}

Status SettingsStore::writeRiskOdds(std::string_view odds)
{
    const auto& keys = settingKeys();
    return writeSetting(keys[Odds].section, keys[Odds].key, odds);
}

Status SettingsStore::writeRiskRebate(std::string_view rebate)
{
    const auto& keys = settingKeys();
    return writeSetting(keys[Rebate].section, keys[Rebate].key, rebate);
}

Status SettingsStore::writeWatchClipboard(bool on)
{
    const SettingKey& key = watchClipboardKey();
    return writeSetting(key.section, key.key, on ? trueText() : falseText());
}

Text SettingsStore::zodiacYearSetting() const
{
    const SettingKey& key = zodiacYearKey();
    return validZodiacYearValue(readSetting(key.section, key.key));
}

Outcome<TaughtWords> SettingsStore::changeTaughtWords(const std::function<bool(IniDocument&)>& edit)
{
    IniDocument after;
    Status changed = change(edit, &after);
    if (!changed)
        return Outcome<TaughtWords>::failed(std::move(changed.reports()));
    Outcome<TaughtWords> words(taughtWordsOf(after));
    words.reports() = std::move(changed.reports());
    return words;
}

Outcome<TaughtWords> SettingsStore::teachWord(std::string_view word, std::string_view meaning)
{
    const Text taughtWord = trimSpaces(word);
    const Text taughtMeaning = trimSpaces(meaning);
    const TaughtWordCheck check = checkTaughtWord(taughtWord, taughtMeaning);
    if (!check.ok())
        return Report(notices::TaughtWordRefused,
            {taughtWordLine({taughtWord, taughtMeaning}), taughtWordFaultText(check)});
    return changeTaughtWords(
        [&](IniDocument& document) { return document.set(taughtWordsSection(), taughtWord, taughtMeaning); });
}

Outcome<TaughtWords> SettingsStore::forgetWord(std::string_view word)
{
    const Text forgotten = trimSpaces(word);
    return changeTaughtWords(
        [&](IniDocument& document) { return document.remove(taughtWordsSection(), forgotten); });
}

SettingsValues settingsOfContent(std::string content)
{
    IniDocument document(std::move(content), knownNames());
    repair(document, false);
    return valuesOf(document);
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
