// A settings file that cannot be read or written loses nothing and says so: the file stays byte for
// byte as it was, the built-in settings are in force, and a report names the file and the reason.
// A file written by hand in UTF-8, with or without a byte order mark, is read as such.

#include "platform/file_faults.h"
#include "platform/files.h"
#include "settings/settings_notices.h"
#include "settings/settings_store.h"
#include "support/temp_folder.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace lorvane {
namespace {

using test::FileStamp;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Spelled out rather than taken from the store, so that a changed default shows here.
SettingsValues builtInSettings()
{
    SettingsValues values;
    values.odds = "40";
    values.rebate = "10";
    values.keywords = gbkText("号.数.码.买.下.压");
    values.filterBrackets = true;
    values.autoClear = true;
    values.settlementOdds = "40";
    return values;
}

void expectReport(const Reports& reports, const Notice& notice, const std::vector<std::string>& utf8Arguments)
{
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].is(notice)) << gbkToUtf8(reports[0].text());
    std::vector<Text> arguments;
    for (const std::string& argument : utf8Arguments)
        arguments.push_back(gbkText(argument));
    EXPECT_EQ(reports[0].arguments(), arguments);
}

// Every write of the store, as the pages and the risk desk make them.
std::vector<std::pair<const char*, std::function<Status(SettingsStore&)>>> everyWrite()
{
    return {
        {"saveSettings",
            [](SettingsStore& s) { return s.saveSettings(false, false, gbkText("号.块"), "2026"); }},
        {"restoreDefaultKeywords", [](SettingsStore& s) { return s.restoreDefaultKeywords(); }},
        {"writeRiskOdds", [](SettingsStore& s) { return s.writeRiskOdds("45"); }},
        {"writeRiskRebate", [](SettingsStore& s) { return s.writeRiskRebate("8"); }},
        {"writeSetting",
            [](SettingsStore& s) { return s.writeSetting(gbkText("用户中心"), gbkText("结算赔率"), "45"); }},
    };
}

#ifndef _WIN32

namespace reasons = notices::settings_reasons;

// The program folder is named in Chinese, so that the reports show a UTF-8 path in GBK.
struct UnreadableCase {
    const char* name;
    // Puts the fault in the program folder and gives the settings file's path.
    std::optional<std::string> (*make)(const std::string& programDir);
    std::string_view reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

std::optional<std::string> inPlace(const std::string& programDir, bool (*make)(const std::string&))
{
    const std::string path = settingsFilePath(programDir);
    return make(path) ? std::optional(path) : std::nullopt;
}

const UnreadableCase unreadableCases[] = {
    {"Folder",
        [](const std::string& dir) {
            return inPlace(dir, [](const std::string& path) {
                if (!makeDirectory(path))
                    return false;
                writeBytes(pathInDirectory(path, "inside.ini"), "[设置参数]\r\n");
                return true;
            });
        },
        reasons::Directory},
    // Opening a pipe for reading waits for a writer: the start-up would never end.
    {"Pipe", [](const std::string& dir) { return inPlace(dir, test::makeFifo); }, reasons::NotAFile},
    {"Socket", [](const std::string& dir) { return inPlace(dir, test::makeSocket); }, reasons::NotAFile},
    // A device that takes no write: the disk-full device must not be written or replaced.
    {"LinkToFullDevice",
        [](const std::string& dir) {
            return inPlace(dir, [](const std::string& path) { return test::makeLink("/dev/full", path); });
        },
        reasons::NotAFile},
    // A device that never ends: reading it to its end would fill the memory.
    {"LinkToEndlessDevice",
        [](const std::string& dir) {
            return inPlace(dir, [](const std::string& path) { return test::makeLink("/dev/zero", path); });
        },
        reasons::NotAFile},
    {"FolderIsAFile",
        [](const std::string& dir) {
            const std::string blocker = pathInDirectory(dir, "blocker");
            writeBytes(blocker, "not a folder");
            return std::optional(settingsFilePath(blocker));
        },
        reasons::NoFolder},
};

class UnreadableSettingsTest : public testing::TestWithParam<UnreadableCase> { };

TEST_P(UnreadableSettingsTest, defaultsInForceAndNothingWritten)
{
    const UnreadableCase& c = GetParam();
    const TempFolder folder;
    const std::string programDir = folder.file("龙马 统计");
    ASSERT_TRUE(makeDirectory(programDir));
    const std::optional<std::string> path = c.make(programDir);
    ASSERT_TRUE(path);
    SettingsStore store(*path);
    const auto before = test::folderPicture(folder.path());

    const Outcome<SettingsValues> loaded = store.loadSettings();

    EXPECT_EQ(loaded.value(), builtInSettings());
    expectReport(loaded.reports(), notices::SettingsNotRead, {*path, std::string(c.reason)});
    for (const auto& [name, write] : everyWrite()) {
        SCOPED_TRACE(name);
        const Status written = write(store);
        EXPECT_FALSE(written);
        expectReport(written.reports(), notices::SettingsNotSaved, {*path, std::string(c.reason)});
    }
    // What the tally and the updater read meanwhile: the bracket filter stays on.
    EXPECT_TRUE(store.filterBracketsSetting());
    EXPECT_EQ(store.readSetting(gbkText("设置参数"), gbkText("关键字")), "");
    EXPECT_EQ(store.zodiacYearSetting(), "");
    EXPECT_EQ(test::folderPicture(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Settings, UnreadableSettingsTest, testing::ValuesIn(unreadableCases),
    [](const auto& info) { return std::string(info.param.name); });

#endif

TEST(SettingsFaultsTest, theMessagesNameTheFileAndTheReason)
{
    const TempFolder folder;
    const std::string programDir = folder.file("龙马 统计");
    ASSERT_TRUE(makeDirectory(programDir));
    SettingsStore store(settingsFilePath(programDir));
    ASSERT_TRUE(makeDirectory(store.filePath()));
    const std::string shownPath = gbkToUtf8(utf8ToGbk(store.filePath()));

    const Outcome<SettingsValues> loaded = store.loadSettings();
    ASSERT_EQ(loaded.reports().size(), 1u);
    const Report& notRead = loaded.reports()[0];
    EXPECT_EQ(notRead.icon(), MessageIcon::Warning);
    EXPECT_EQ(notRead.title(), gbkText("设置文件"));
    EXPECT_EQ(notRead.text(),
        gbkText("无法读取设置文件“" + shownPath
            + "”：这个名称是一个文件夹，不是文件。\r\n本次使用默认设置运行，设置文件没有改动。"));

    const Status saved = store.saveSettings(true, true, defaultKeywords());
    ASSERT_EQ(saved.reports().size(), 1u);
    EXPECT_EQ(saved.reports()[0].icon(), MessageIcon::Warning);
    EXPECT_EQ(saved.reports()[0].title(), gbkText("保存失败"));
    EXPECT_EQ(saved.reports()[0].text(),
        gbkText("无法写入设置文件“" + shownPath
            + "”：这个名称是一个文件夹，不是文件。\r\n设置没有保存，设置文件没有改动。"));
}

#ifndef _WIN32

struct CreationCase {
    const char* name;
    const char* folder; // under the program folder, or empty for the program folder itself
    bool fullDisk;
    std::string_view reason;
};

void PrintTo(const CreationCase& c, std::ostream* os)
{
    *os << c.name;
}

const CreationCase creationCases[] = {
    {"FolderMissing", "gone", false, reasons::NoFolder},
    {"DiskFull", "", true, reasons::DiskFull},
};

class SettingsCreationTest : public testing::TestWithParam<CreationCase> { };

// The first start on a disk that takes nothing: the program runs on its defaults and says why the
// file is not there; the next start that can write makes it.
TEST_P(SettingsCreationTest, defaultsInForceWhenTheFileCannotBeMade)
{
    const CreationCase& c = GetParam();
    const TempFolder folder;
    const std::string programDir = folder.file("龙马 统计");
    ASSERT_TRUE(makeDirectory(programDir));
    const std::string dir = *c.folder ? pathInDirectory(programDir, c.folder) : programDir;
    SettingsStore store(settingsFilePath(dir));
    const auto before = test::folderPicture(folder.path());
    {
        std::optional<test::FullDisk> full;
        if (c.fullDisk)
            full.emplace();
        const Outcome<SettingsValues> loaded = store.loadSettings();
        EXPECT_EQ(loaded.value(), builtInSettings());
        expectReport(
            loaded.reports(), notices::SettingsNotCreated, {store.filePath(), std::string(c.reason)});
        for (const auto& [name, write] : everyWrite()) {
            SCOPED_TRACE(name);
            const Status written = write(store);
            EXPECT_FALSE(written);
            expectReport(
                written.reports(), notices::SettingsNotSaved, {store.filePath(), std::string(c.reason)});
        }
        EXPECT_TRUE(store.filterBracketsSetting());
    }
    EXPECT_EQ(test::folderPicture(folder.path()), before);

    ASSERT_TRUE(makeDirectory(dir));
    const Outcome<SettingsValues> later = store.loadSettings();
    EXPECT_TRUE(later.reports().empty());
    EXPECT_EQ(later.value(), builtInSettings());
    EXPECT_EQ(readBytes(store.filePath()),
        gbkText("[风险参数]\r\n赔率=40\r\n回水=10\r\n[设置参数]\r\n关键字=号.数.码.买.下.压\r\n过滤括号内容="
                "真\r\n"
                "统计后自动清空单子=真\r\n[用户中心]\r\n结算赔率=40\r\n")
            .bytes());
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsCreationTest, testing::ValuesIn(creationCases),
    [](const auto& info) { return std::string(info.param.name); });

// The keys the file holds stay in force; those it lacks take their defaults without being written.
TEST(SettingsFaultsTest, aRepairOnAFullDiskKeepsTheFileAndItsValues)
{
    const TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    const Text content
        = gbkText("[设置参数]\r\n过滤括号内容=假\r\n关键字=号.块\r\n[风险参数]\r\n赔率=45\r\n");
    writeBytes(store.filePath(), content);
    const auto before = test::folderPicture(folder.path());

    std::optional<Outcome<SettingsValues>> loaded;
    {
        const test::FullDisk full;
        loaded.emplace(store.loadSettings());
    }

    SettingsValues expected = builtInSettings();
    expected.odds = "45";
    expected.keywords = gbkText("号.块");
    expected.filterBrackets = false;
    EXPECT_EQ(loaded->value(), expected);
    expectReport(
        loaded->reports(), notices::SettingsNotRepaired, {store.filePath(), std::string(reasons::DiskFull)});
    EXPECT_EQ(test::folderPicture(folder.path()), before);
    EXPECT_EQ(readBytes(store.filePath()), content.bytes());
    EXPECT_FALSE(store.filterBracketsSetting());
}

// A save is one replacement of the file: all of the page's values are stored, or none.
TEST(SettingsFaultsTest, aSaveOnAFullDiskKeepsTheFile)
{
    const TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    const std::string content = readBytes(store.filePath());
    const auto before = test::folderPicture(folder.path());
    {
        const test::FullDisk full;
        for (const auto& [name, write] : everyWrite()) {
            SCOPED_TRACE(name);
            const Status written = write(store);
            // The default keywords are there already: nothing to write, nothing to fail.
            if (std::string_view(name) == "restoreDefaultKeywords") {
                EXPECT_TRUE(written);
                EXPECT_TRUE(written.reports().empty());
                continue;
            }
            EXPECT_FALSE(written);
            expectReport(written.reports(), notices::SettingsNotSaved,
                {store.filePath(), std::string(reasons::DiskFull)});
        }
    }
    EXPECT_EQ(test::folderPicture(folder.path()), before);
    EXPECT_EQ(readBytes(store.filePath()), content);
    EXPECT_EQ(store.loadSettings().value(), builtInSettings());
}

#endif

// How a file is stored: its encoding and whether it starts with the UTF-8 byte order mark.
enum class Form { Gbk, Utf8, MarkedUtf8, MarkedGbk };

const std::string ByteOrderMark = "\xEF\xBB\xBF";

std::string inForm(Form form, const std::string& utf8)
{
    switch (form) {
    case Form::Gbk:
        return gbkText(utf8).bytes();
    case Form::Utf8:
        return utf8;
    case Form::MarkedUtf8:
        return ByteOrderMark + utf8;
    case Form::MarkedGbk:
        return ByteOrderMark + gbkText(utf8).bytes();
    }
    return {};
}

const std::string UserFile = "; 自己改过的设置\r\n"
                             "[风险参数]\r\n赔率=45\r\n回水=8\r\n"
                             "[设置参数]\r\n关键字=号.块\r\n过滤括号内容=假\r\n统计后自动清空单子=真\r\n"
                             "[用户中心]\r\n结算赔率=42\r\n";
// UserFile after saveSettings(true, false, "号.注").
const std::string SavedUserFile = "; 自己改过的设置\r\n"
                                  "[风险参数]\r\n赔率=45\r\n回水=8\r\n"
                                  "[设置参数]\r\n关键字=号.注\r\n过滤括号内容=真\r\n统计后自动清空单子=假\r\n"
                                  "[用户中心]\r\n结算赔率=42\r\n";
const std::string PartialFile = "[设置参数]\r\n过滤括号内容=假\r\n关键字=号.块\r\n";
const std::string RepairedFile = "[设置参数]\r\n过滤括号内容=假\r\n关键字=号.块\r\n统计后自动清空单子=真\r\n"
                                 "[风险参数]\r\n赔率=40\r\n回水=10\r\n[用户中心]\r\n结算赔率=40\r\n";
const std::string SavedRepairedFile
    = "[设置参数]\r\n过滤括号内容=真\r\n关键字=号.注\r\n统计后自动清空单子=假\r\n"
      "[风险参数]\r\n赔率=40\r\n回水=10\r\n[用户中心]\r\n结算赔率=40\r\n";
// "😀" has no GBK form: a file holding it cannot be turned into GBK without losing it.
const std::string NoGbkForm = "; 备注 \xF0\x9F\x98\x80\r\n";

struct Expected {
    const char* odds;
    const char* rebate;
    const char* keywords;
    bool filterBrackets;
    bool autoClear;
    const char* settlementOdds;

    SettingsValues values() const
    {
        SettingsValues v;
        v.odds = gbkText(odds);
        v.rebate = gbkText(rebate);
        v.keywords = gbkText(keywords);
        v.filterBrackets = filterBrackets;
        v.autoClear = autoClear;
        v.settlementOdds = gbkText(settlementOdds);
        return v;
    }
};

const Expected UserValues{"45", "8", "号.块", false, true, "42"};
const Expected SavedUserValues{"45", "8", "号.注", true, false, "42"};
const Expected RepairedValues{"40", "10", "号.块", false, true, "40"};
const Expected SavedRepairedValues{"40", "10", "号.注", true, false, "40"};

struct EncodingCase {
    const char* name;
    Form form;
    std::string content; // UTF-8
    Expected loadedValues;
    Form loadedForm;
    std::string loaded; // the file after the load, UTF-8
    bool loadTurnsIntoGbk;
    Expected savedValues;
    Form savedForm;
    std::string saved; // the file after saveSettings(true, false, "号.注"), UTF-8
    bool saveTurnsIntoGbk;
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

const EncodingCase encodingCases[] = {
    // The program's own form, as it always was.
    {"Gbk", Form::Gbk, UserFile, UserValues, Form::Gbk, UserFile, false, SavedUserValues, Form::Gbk,
        SavedUserFile, false},
    {"GbkRepaired", Form::Gbk, PartialFile, RepairedValues, Form::Gbk, RepairedFile, false,
        SavedRepairedValues, Form::Gbk, SavedRepairedFile, false},
    // Notepad's "UTF-8 with BOM": the mark is read past and kept, and the UTF-8 with it.
    {"MarkedUtf8", Form::MarkedUtf8, UserFile, UserValues, Form::MarkedUtf8, UserFile, false, SavedUserValues,
        Form::MarkedUtf8, SavedUserFile, false},
    {"MarkedUtf8Repaired", Form::MarkedUtf8, PartialFile, RepairedValues, Form::MarkedUtf8, RepairedFile,
        false, SavedRepairedValues, Form::MarkedUtf8, SavedRepairedFile, false},
    {"MarkedGbk", Form::MarkedGbk, UserFile, UserValues, Form::MarkedGbk, UserFile, false, SavedUserValues,
        Form::MarkedGbk, SavedUserFile, false},
    // UTF-8 without the mark: read as UTF-8, left alone until the first change turns it into GBK.
    {"Utf8", Form::Utf8, UserFile, UserValues, Form::Utf8, UserFile, false, SavedUserValues, Form::Gbk,
        SavedUserFile, true},
    {"Utf8Repaired", Form::Utf8, PartialFile, RepairedValues, Form::Gbk, RepairedFile, true,
        SavedRepairedValues, Form::Gbk, SavedRepairedFile, false},
    {"Utf8WithoutGbkForm", Form::Utf8, NoGbkForm + UserFile, UserValues, Form::Utf8, NoGbkForm + UserFile,
        false, SavedUserValues, Form::Utf8, NoGbkForm + SavedUserFile, false},
};

class SettingsEncodingTest : public testing::TestWithParam<EncodingCase> { };

TEST_P(SettingsEncodingTest, theUsersValuesAreReadAndKept)
{
    const EncodingCase& c = GetParam();
    const TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    writeBytes(store.filePath(), inForm(c.form, c.content));
    const FileStamp before = FileStamp::of(store.filePath());

    const Outcome<SettingsValues> loaded = store.loadSettings();
    EXPECT_EQ(loaded.value(), c.loadedValues.values());
    EXPECT_EQ(readBytes(store.filePath()), inForm(c.loadedForm, c.loaded));
    if (c.loadTurnsIntoGbk) {
        expectReport(loaded.reports(), notices::SettingsStoredAsGbk, {store.filePath()});
    } else {
        EXPECT_TRUE(loaded.reports().empty());
    }
    if (c.loaded == c.content && c.loadedForm == c.form) {
        EXPECT_EQ(FileStamp::of(store.filePath()), before);
    }
    EXPECT_EQ(store.filterBracketsSetting(), c.loadedValues.filterBrackets);

    const Status saved = store.saveSettings(true, false, gbkText("号.注"));
    EXPECT_TRUE(saved);
    EXPECT_EQ(readBytes(store.filePath()), inForm(c.savedForm, c.saved));
    if (c.saveTurnsIntoGbk) {
        expectReport(saved.reports(), notices::SettingsStoredAsGbk, {store.filePath()});
    } else {
        EXPECT_TRUE(saved.reports().empty());
    }

    // The next start reads what was saved and finds nothing to change.
    const FileStamp savedStamp = FileStamp::of(store.filePath());
    const Outcome<SettingsValues> reloaded = store.loadSettings();
    EXPECT_EQ(reloaded.value(), c.savedValues.values());
    EXPECT_TRUE(reloaded.reports().empty());
    EXPECT_EQ(FileStamp::of(store.filePath()), savedStamp);
    EXPECT_EQ(folder.entryCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsEncodingTest, testing::ValuesIn(encodingCases),
    [](const auto& info) { return std::string(info.param.name); });

// Writing back a value the file holds already changes nothing, not even the encoding: the
// settlement odds are written back like that at every start.
TEST(SettingsFaultsTest, anUnchangedValueLeavesAUtf8FileAlone)
{
    const TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    writeBytes(store.filePath(), UserFile);
    const FileStamp before = FileStamp::of(store.filePath());

    const Status written = store.writeSetting(gbkText("用户中心"), gbkText("结算赔率"), "42");

    EXPECT_TRUE(written);
    EXPECT_TRUE(written.reports().empty());
    EXPECT_EQ(FileStamp::of(store.filePath()), before);
    EXPECT_EQ(readBytes(store.filePath()), UserFile);
    EXPECT_EQ(store.readSetting(gbkText("用户中心"), gbkText("结算赔率")), "42");
}

// A name or value the file cannot hold is refused before anything is read or written.
TEST(SettingsFaultsTest, aLineBreakIsRefusedAndSaid)
{
    const TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    const std::string content = readBytes(store.filePath());

    const Status written = store.writeRiskOdds("45\r\n[x]");

    EXPECT_FALSE(written);
    expectReport(written.reports(), notices::SettingsNotSaved,
        {store.filePath(), std::string(notices::settings_reasons::NotWritable)});
    EXPECT_EQ(readBytes(store.filePath()), content);
    const Status saved = store.saveSettings(false, false, gbkText("号\n块"));
    EXPECT_FALSE(saved);
    EXPECT_EQ(readBytes(store.filePath()), content);
}

} // namespace
} // namespace lorvane
