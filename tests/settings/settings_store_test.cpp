/*
 * Checks how the settings file is created, repaired, read and rewritten, by comparing its bytes on
 * disk and the values handed back. Tests that touch the disk build a store on a path in their own
 * temporary folder, and expected texts, kept here in UTF-8, go through gbkText because the store
 * writes GBK. A first loadSettings often creates the default file, and later saves or taught words
 * are checked against that text. Where a call must leave the file alone, FileStamps from before
 * and after are compared, since equal bytes would not reveal a rewrite.
 */
#include "platform/files.h"
#include "settings/settings_notices.h"
#include "settings/settings_store.h"
#include "support/temp_folder.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace lorvane {
namespace {

using test::FileStamp;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// The file as the program first writes it, in UTF-8 here and turned into GBK where used.
const char* const NewFile = "[风险参数]\r\n"
                            "赔率=40\r\n"
                            "回水=10\r\n"
                            "[设置参数]\r\n"
                            "关键字=号.数.码.买.下.压\r\n"
                            "过滤括号内容=真\r\n"
                            "统计后自动清空单子=真\r\n"
                            "[用户中心]\r\n"
                            "结算赔率=40\r\n";

// The rows below fill these fields by position. A new field has to be added at the same place in
// the rows too, and two neighbouring strings or flags that are swapped still compile.
struct LoadCase {
    const char* name;
    std::optional<std::string> initial; // UTF-8; none for a missing file
    // When this equals initial, the test also requires that the file was not written at all.
    std::string expectedFile; // UTF-8
    // Kept as text, since loading does not check that it is a number: "abc" and "-3" come back as
    // they stand in the file.
    std::string odds;
    std::string rebate;
    std::string keywords;
    bool filterBrackets;
    bool autoClear;
    std::string settlementOdds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

// A missing key goes behind the last key of its section, and a missing section goes to the end of
// the file. In the second row 关键字 and 统计后自动清空单子 therefore follow the 假 line, before the two new
// sections. A value of only blanks counts as empty, so "回水= \t" becomes 10 on the same line. Text
// that is present stays even if odd: 过滤括号内容=1 reads as false but is not rewritten. The last row
// also shows that blanks around a key and a missing final line break are kept on disk.
const LoadCase loadCases[] = {
    {"MissingFileIsCreated", std::nullopt, NewFile, "40", "10", "号.数.码.买.下.压", true, true, "40"},
    {"OnlyFilterKeyGetsTheOthers", "[设置参数]\r\n过滤括号内容=假\r\n",
        "[设置参数]\r\n"
        "过滤括号内容=假\r\n"
        "关键字=号.数.码.买.下.压\r\n"
        "统计后自动清空单子=真\r\n"
        "[风险参数]\r\n"
        "赔率=40\r\n"
        "回水=10\r\n"
        "[用户中心]\r\n"
        "结算赔率=40\r\n",
        "40", "10", "号.数.码.买.下.压", false, true, "40"},
    {"EmptyValuesAreRepairedInPlace",
        "[风险参数]\r\n赔率=45\r\n回水= \t\r\n; 备注\r\n[设置参数]\r\n关键字=\r\n过滤括号内容=1\r\n"
        "统计后自动清空单子=true\r\n[用户中心]\r\n结算赔率=\r\n",
        "[风险参数]\r\n赔率=45\r\n回水=10\r\n; "
        "备注\r\n[设置参数]\r\n关键字=号.数.码.买.下.压\r\n过滤括号内容=1\r\n"
        "统计后自动清空单子=true\r\n[用户中心]\r\n结算赔率=40\r\n",
        "45", "10", "号.数.码.买.下.压", false, false, "40"},
    {"CompleteFileIsLeftAlone",
        "[用户中心]\r\n结算赔率=abc\r\n[设置参数]\r\n 关键字 = 号.块 "
        "\r\n过滤括号内容=假\r\n统计后自动清空单子=真\r\n"
        "[风险参数]\r\n赔率=0\r\n回水=-3",
        "[用户中心]\r\n结算赔率=abc\r\n[设置参数]\r\n 关键字 = 号.块 "
        "\r\n过滤括号内容=假\r\n统计后自动清空单子=真\r\n"
        "[风险参数]\r\n赔率=0\r\n回水=-3",
        "0", "-3", "号.块", false, true, "abc"},
};

class SettingsLoadTest : public testing::TestWithParam<LoadCase> { };

TEST_P(SettingsLoadTest, createsOrRepairsTheFile)
{
    const LoadCase& c = GetParam();
    TempFolder folder;
    // The store is built before the file is written, so loadSettings has to read the disk itself
    // and cannot rely on anything seen at construction.
    SettingsStore store(settingsFilePath(folder.path()));
    if (c.initial)
        writeBytes(store.filePath(), gbkText(*c.initial));
    // Must be taken after the write and before the load. For a missing file it is taken too, but
    // not compared below.
    const FileStamp before = FileStamp::of(store.filePath());

    const Outcome<SettingsValues> loaded = store.loadSettings();
    const SettingsValues& values = loaded.value();

    // Creating the file or filling in defaults is silent; a report here would mean that something
    // went wrong.
    EXPECT_TRUE(loaded.reports().empty());
    EXPECT_EQ(readBytes(store.filePath()), gbkText(c.expectedFile).bytes());
    EXPECT_EQ(values.odds, gbkText(c.odds));
    EXPECT_EQ(values.rebate, gbkText(c.rebate));
    EXPECT_EQ(values.keywords, gbkText(c.keywords));
    EXPECT_EQ(values.filterBrackets, c.filterBrackets);
    EXPECT_EQ(values.autoClear, c.autoClear);
    EXPECT_EQ(values.settlementOdds, gbkText(c.settlementOdds));
    if (c.initial && *c.initial == c.expectedFile) {
        EXPECT_EQ(FileStamp::of(store.filePath()), before);
    }
    // One entry means that no temporary or backup file is left beside the settings file.
    EXPECT_EQ(folder.entryCount(), 1);
}

// The row's name becomes part of the test's name, so it must be unique and made of plain ASCII
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsLoadTest, testing::ValuesIn(loadCases),
    [](const auto& info) { return std::string(info.param.name); });

// A program unpacked into a folder named in Chinese: the file is made there, in GBK with CR LF,
// saves change it there, and a file the user puts there is the one read.
TEST(SettingsStoreTest, programFolderNamedInChinese)
{
    TempFolder folder;
    // Paths stay in UTF-8 and only the file's content is GBK, so this name does not go through
    // gbkText. The blank in it is part of the check.
    const std::string programDir = pathInDirectory(folder.path(), "龙马 统计");
    ASSERT_TRUE(makeDirectory(programDir));
    SettingsStore store(settingsFilePath(programDir));
    EXPECT_EQ(store.filePath(), pathInDirectory(programDir, "Voktolm.ini"));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    EXPECT_EQ(readBytes(store.filePath()), gbkText(NewFile).bytes());

    // The last argument is the zodiac year; nullopt leaves that key as it is.
    ASSERT_TRUE(store.saveSettings(false, true, gbkText("号.块"), std::nullopt));
    const std::string saved = readBytes(store.filePath());
    EXPECT_NE(saved.find(gbkText("关键字=号.块\r\n")), std::string::npos);
    EXPECT_NE(saved.find(gbkText("过滤括号内容=假\r\n")), std::string::npos);
    // A second store on the same path shows that the keywords come from the disk and not from the
    // memory of the store that saved them.
    EXPECT_EQ(SettingsStore(settingsFilePath(programDir)).loadSettings().value().keywords, gbkText("号.块"));

    // Replaces the file behind the store's back. The same store must see the new keywords at its
    // next load, so values may not be cached between loads.
    writeBytes(store.filePath(), gbkText("[设置参数]\r\n关键字=号.注\r\n"));
    EXPECT_EQ(store.loadSettings().value().keywords, gbkText("号.注"));
    EXPECT_EQ(folder.entryCount(), 1);
    EXPECT_EQ(listDirectory(programDir), std::vector<std::string>{"Voktolm.ini"});
}

// The 12 bytes compared are the opening bracket, four characters of two bytes each, the closing
// bracket and CR LF: 1 + 8 + 1 + 2. A byte order mark in front would fail the check.
TEST(SettingsStoreTest, newFileStartsWithGbkBytes)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    // "[风险参数]" CR LF, pinned as bytes so the check does not lean on the converter alone.
    EXPECT_EQ(readBytes(store.filePath()).substr(0, 12), "[\xb7\xe7\xcf\xd5\xb2\xce\xca\xfd]\r\n");
}

struct SaveCase {
    const char* name;
    bool filterBrackets;
    bool autoClear;
    // Empty text stands for the default keywords and is not stored as an empty value.
    std::string keywordText; // UTF-8
    std::string expectedFile;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both texts are the newly made file with only the values under [设置参数] changed in place. The other
// two sections hold values that saveSettings takes no argument for, so a save that dropped or
// reordered them would fail here.
const SaveCase saveCases[] = {
    {"OffAndOwnKeywords", false, false, "号.块",
        "[风险参数]\r\n赔率=40\r\n回水=10\r\n[设置参数]\r\n关键字=号.块\r\n过滤括号内容=假\r\n"
        "统计后自动清空单子=假\r\n[用户中心]\r\n结算赔率=40\r\n"},
    {"EmptyKeywordsStoreTheDefault", true, false, "",
        "[风险参数]\r\n赔率=40\r\n回水=10\r\n[设置参数]\r\n关键字=号.数.码.买.下.压\r\n过滤括号内容=真\r\n"
        "统计后自动清空单子=假\r\n[用户中心]\r\n结算赔率=40\r\n"},
};

class SettingsSaveTest : public testing::TestWithParam<SaveCase> { };

TEST_P(SettingsSaveTest, writesTheSettingsPage)
{
    const SaveCase& c = GetParam();
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    // Creates the default file that the expected texts start from.
    ASSERT_TRUE(store.loadSettings().reports().empty());

    const Status saved = store.saveSettings(c.filterBrackets, c.autoClear, gbkText(c.keywordText));

    EXPECT_TRUE(saved.ok());
    EXPECT_TRUE(saved.reports().empty());

    EXPECT_EQ(readBytes(store.filePath()), gbkText(c.expectedFile).bytes());
    // Reads the value back through the single-setting getter, which has to agree with what the
    // page saved.
    EXPECT_EQ(store.filterBracketsSetting(), c.filterBrackets);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsSaveTest, testing::ValuesIn(saveCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsStoreTest, restoreDefaultKeywordsWritesAtOnce)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    writeBytes(store.filePath(), gbkText("[设置参数]\r\n关键字=块\r\n"));

    // There is no load before this call, so the file has only the one key. The call replaces that
    // value and does not add the other defaults as loadSettings would, which is why two lines are
    // expected below.
    const Status restored = store.restoreDefaultKeywords();
    EXPECT_TRUE(restored.ok());
    EXPECT_TRUE(restored.reports().empty());
    EXPECT_EQ(defaultKeywords(), gbkText("号.数.码.买.下.压"));
    EXPECT_EQ(readBytes(store.filePath()), gbkText("[设置参数]\r\n关键字=号.数.码.买.下.压\r\n").bytes());
}

// Blanks around the value are dropped and the rest must be exactly 真, so 真真 is off. An empty value
// is off as well: this getter does not put in the 真 that a new file starts with.
TEST(SettingsStoreTest, onlyTrueTextTurnsBracketFilterOn)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    const std::pair<const char*, bool> cases[] = {
        {"真", true},
        {" 真 ", true},
        {"假", false},
        {"1", false},
        {"true", false},
        {"", false},
        {"真真", false},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        writeBytes(store.filePath(), gbkText(std::string("[设置参数]\r\n过滤括号内容=") + value + "\r\n"));
        EXPECT_EQ(store.filterBracketsSetting(), expected);
    }
}

// 监听剪贴板 is off in a new file, which does not get the key; written at once, kept in place, and
// only "真" turns it on.
TEST(SettingsStoreTest, watchClipboardIsOffUntilTickedAndWrittenAtOnce)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings());
    EXPECT_FALSE(store.loadSettings()->watchClipboard);
    EXPECT_EQ(readBytes(store.filePath()), gbkText(NewFile).bytes());

    // The key is new to the file, so it goes behind the last key of [设置参数] and not to the end of
    // the file.
    ASSERT_TRUE(store.writeWatchClipboard(true));
    EXPECT_EQ(readBytes(store.filePath()),
        gbkText("[风险参数]\r\n赔率=40\r\n回水=10\r\n[设置参数]\r\n关键字=号.数.码.买.下.压\r\n过滤括号内容=真\r\n"
                "统计后自动清空单子=真\r\n监听剪贴板=真\r\n[用户中心]\r\n结算赔率=40\r\n")
            .bytes());
    EXPECT_TRUE(store.loadSettings()->watchClipboard);
    ASSERT_TRUE(store.writeWatchClipboard(false));
    EXPECT_FALSE(store.loadSettings()->watchClipboard);
    // Turning it off writes 假 and does not remove the key. Searching for the line together with
    // the next section's heading also proves that it kept its place.
    EXPECT_NE(readBytes(store.filePath()).find(gbkText("监听剪贴板=假\r\n[用户中心]").bytes()), std::string::npos);

    for (const char* value : {"1", "true", "", "真真"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(settingsOfContent(gbkText(std::string("[设置参数]\r\n监听剪贴板=") + value + "\r\n").bytes())
                         .watchClipboard);
    }
    EXPECT_TRUE(settingsOfContent(gbkText("[设置参数]\r\n监听剪贴板=真\r\n").bytes()).watchClipboard);
}

// Keywords are split at the dots, and each piece gets 各 in front and 、 behind. An empty piece
// before or between dots still counts, so "号..数" gives 各号、各、各数、, but a dot at the end adds
// nothing: ".块." gives 各、各块、 and no third piece.
TEST(SettingsStoreTest, keywordPreview)
{
    const std::pair<const char*, const char*> cases[] = {
        {"号.数.码.买.下.压", "效果：各号、各数、各码、各买、各下、各压、"},
        {"", "效果："},
        {"号..数", "效果：各号、各、各数、"},
        {".块.", "效果：各、各块、"},
    };
    for (const auto& [keywords, preview] : cases) {
        SCOPED_TRACE(keywords);
        EXPECT_EQ(keywordPreview(gbkText(keywords)), gbkText(preview));
    }
}

TEST(SettingsStoreTest, settingsFilePathJoinsProgramFolder)
{
    // Joined with the system's separator (on Windows a backslash), never doubled; a slash ends a
    // folder on every system.
    const std::string sep(1, PathSeparator);
    // A folder that is nothing but the separator has to keep it, or the path would no longer start
    // at the root. In the last row the slash is kept as written, even where the system's separator
    // is a backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/lorvane", "/opt/lorvane" + sep + "Voktolm.ini"},
        {"/opt/lorvane" + sep, "/opt/lorvane" + sep + "Voktolm.ini"},
        {sep, sep + "Voktolm.ini"},
        {"/opt/龙马/", "/opt/龙马/Voktolm.ini"},
    };
    for (const auto& [folder, path] : cases)
        EXPECT_EQ(settingsFilePath(folder), path);
}

// The steps build on one file, so their order matters. The list handed back is the whole list
// after the change, in the order of the lines in the file.
TEST(TaughtWordsSetting, TaughtAtOnceReplacedInPlaceAndForgotten)
{
    TempFolder folder;
    SettingsStore store(settingsFilePath(folder.path()));
    ASSERT_TRUE(store.loadSettings().reports().empty());
    // A new file has no [类别词] section; it is added at the end of the file when the first word is
    // taught.
    EXPECT_TRUE(store.loadSettings()->taughtWords.empty());
    // Builds the expected list from UTF-8 pairs, turned into GBK because the store hands back GBK
    // text.
    const auto words = [](std::initializer_list<std::pair<const char*, const char*>> lines) {
        TaughtWords list;
        for (const auto& [word, meaning] : lines)
            list.push_back({gbkText(word), gbkText(meaning)});
        return list;
    };

    Outcome<TaughtWords> taught = store.teachWord(gbkText("家禽"), gbkText("牛.马.羊.鸡.狗.猪"));
    ASSERT_TRUE(taught);
    EXPECT_TRUE(taught.reports().empty());
    EXPECT_EQ(*taught, words({{"家禽", "牛.马.羊.鸡.狗.猪"}}));
    EXPECT_EQ(readBytes(store.filePath()),
        gbkText(std::string(NewFile) + "[类别词]\r\n家禽=牛.马.羊.鸡.狗.猪\r\n").bytes());

    // Blanks around the word and its meaning are dropped before they are stored, as the file's
    // bytes show further down.
    taught = store.teachWord(gbkText(" 前三 "), gbkText(" 01.02.03 "));
    EXPECT_EQ(*taught, words({{"家禽", "牛.马.羊.鸡.狗.猪"}, {"前三", "01.02.03"}}));
    // Teaching a known word again changes its line in place, so 家禽 stays ahead of 前三.
    taught = store.teachWord(gbkText("家禽"), gbkText("牛.马"));
    EXPECT_EQ(*taught, words({{"家禽", "牛.马"}, {"前三", "01.02.03"}}));
    EXPECT_EQ(readBytes(store.filePath()),
        gbkText(std::string(NewFile) + "[类别词]\r\n家禽=牛.马\r\n前三=01.02.03\r\n").bytes());

    // Teaching what is taught already changes nothing, the file's time included.
    const FileStamp taughtStamp = FileStamp::of(store.filePath());
    EXPECT_EQ(*store.teachWord(gbkText("前三"), gbkText("01.02.03")),
        words({{"家禽", "牛.马"}, {"前三", "01.02.03"}}));
    EXPECT_EQ(FileStamp::of(store.filePath()), taughtStamp);

    // A word the tally could not count is refused with the reason; the file stays as it was.
    const std::tuple<const char*, const char*, const char*> refusals[] = {
        {"红", "01", "“红=01”没有加入类别词：这是统计自带的类别词，它的号码不能改。\r\n设置文件没有改动。"},
        {"野兽", "鼠.猫",
            "“野兽=鼠.猫”没有加入类别词：“猫”不是生肖、类别词，也不是 01～49 的号码。\r\n设置文件没有改动。"},
        {"家禽", "", "“家禽=”没有加入类别词：等号后面没有写生肖、类别词或号码。\r\n设置文件没有改动。"},
        {"前3", "01",
            "“前3="
            "01”没有加入类别词：词里只能有汉字，不能有数字、字母、空格或半角符号。\r\n设置文件没有改动。"},
    };
    for (const auto& [word, meaning, message] : refusals) {
        SCOPED_TRACE(word);
        // The third case is a word taught already. An empty meaning is refused and does not remove
        // the word; that is left to forgetWord.
        const Outcome<TaughtWords> refused = store.teachWord(gbkText(word), gbkText(meaning));
        EXPECT_FALSE(refused);
        ASSERT_EQ(refused.reports().size(), 1u);
        EXPECT_TRUE(refused.reports()[0].is(notices::TaughtWordRefused));
        EXPECT_EQ(gbkToUtf8(refused.reports()[0].text()), message);
        // Compared with the stamp from before the loop, so a write by an earlier refusal would
        // show as well.
        EXPECT_EQ(FileStamp::of(store.filePath()), taughtStamp);
    }

    EXPECT_EQ(*store.forgetWord(gbkText("家禽")), words({{"前三", "01.02.03"}}));
    EXPECT_EQ(
        readBytes(store.filePath()), gbkText(std::string(NewFile) + "[类别词]\r\n前三=01.02.03\r\n").bytes());
    const FileStamp forgotten = FileStamp::of(store.filePath());
    // Forgetting a word that was not taught succeeds, hands back the unchanged list and does not
    // write the file.
    EXPECT_EQ(*store.forgetWord(gbkText("猫")), words({{"前三", "01.02.03"}}));
    EXPECT_EQ(FileStamp::of(store.filePath()), forgotten);
    EXPECT_EQ(store.loadSettings()->taughtWords, words({{"前三", "01.02.03"}}));
}

TEST(TaughtWordsSetting, AFileThatCannotBeWrittenTeachesNothing)
{
    TempFolder folder;
    // A folder under the file's name is never replaced.
    const std::string path = folder.file("Voktolm.ini");
    ASSERT_TRUE(makeDirectory(path));
    SettingsStore store(path);
    // The word and meaning are acceptable in themselves, so the one report has to be about saving
    // and not a refusal of the word.
    const Outcome<TaughtWords> taught = store.teachWord(gbkText("家禽"), gbkText("牛"));
    EXPECT_FALSE(taught);
    ASSERT_EQ(taught.reports().size(), 1u);
    EXPECT_TRUE(taught.reports()[0].is(notices::SettingsNotSaved));
    // Fails although the word was never taught here, whereas forgetting an unknown word in a
    // readable file succeeds.
    EXPECT_FALSE(store.forgetWord(gbkText("家禽")));
}

// What a script reads from a settings file is what the window has in force after its start-up
// with the same file, the repair's defaults included.
TEST(TaughtWordsSetting, TheContentOfAFileGivesTheValuesTheWindowLoads)
{
    // The checks after the loop pick rows 2, 3 and 4 by index, so a new row belongs at the end.
    const std::string contents[] = {
        "",
        NewFile,
        "[设置参数]\r\n关键字=\r\n过滤括号内容=假\r\n生肖年份=2024\r\n[类别词]\r\n家禽=牛.马\r\n红=01\r\n",
        "[类别词]\r\n 前三 = 01.02.03 \r\n前三=04\r\n[设置参数]\r\n关键字=号.块\r\n生肖年份=自动\r\n",
        "\xEF\xBB\xBF[设置参数]\r\n关键字=块\r\n[类别词]\r\n野兽=鼠.虎\r\n",
    };
    for (const std::string& utf8 : contents) {
        SCOPED_TRACE(utf8);
        // The one with a byte order mark stays UTF-8, as a hand-edited file would be.
        const std::string bytes = utf8.starts_with("\xEF\xBB\xBF") ? utf8 : gbkText(utf8).bytes();
        TempFolder folder;
        SettingsStore store(settingsFilePath(folder.path()));
        writeBytes(store.filePath(), bytes);
        // Both sides start from the same bytes. The load may repair the file on disk, while
        // settingsOfContent has to reach the same values, defaults included, from the content
        // alone.
        EXPECT_EQ(settingsOfContent(bytes), store.loadSettings().value());
    }
    const SettingsValues values = settingsOfContent(gbkText(contents[2]).bytes());
    EXPECT_EQ(values.keywords, defaultKeywords());
    EXPECT_FALSE(values.filterBrackets);
    EXPECT_EQ(values.zodiacYear, "2024");
    // 红=01 is kept when read from a file, although teachWord refuses that word.
    ASSERT_EQ(values.taughtWords.size(), 2u);
    EXPECT_EQ(values.taughtWords[1], (TaughtWord{gbkText("红"), "01"}));
    // The word stands twice in this content and the first line wins, so the result is 01.02.03 and
    // not 04.
    EXPECT_EQ(settingsOfContent(gbkText(contents[3]).bytes()).taughtWords,
        (TaughtWords{{gbkText("前三"), "01.02.03"}}));
    // Passed without conversion: the byte order mark marks the content as UTF-8, and the values
    // still come out in GBK.
    EXPECT_EQ(settingsOfContent(contents[4]).taughtWords, (TaughtWords{{gbkText("野兽"), gbkText("鼠.虎")}}));
    EXPECT_EQ(settingsOfContent("").taughtWords, TaughtWords{});
    // Empty content gives the default, which is on, unlike a key that is present with a value
    // other than 真.
    EXPECT_TRUE(settingsOfContent("").filterBrackets);
}

} // namespace
} // namespace lorvane
