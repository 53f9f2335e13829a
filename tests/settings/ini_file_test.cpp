/*
 * Exercises the INI layer from single values up to whole documents: reading, changing and removing
 * keys, telling GBK from UTF-8, and replacing the file on disk. Most tests run a table of cases in
 * which the exact bytes before and after are written out, because a change must leave the other
 * lines as they were. The free functions work on a path or on text in memory, while IniDocument
 * holds the bytes, their encoding and whether they changed. Names and values are passed in and out
 * as GBK, whatever the file is written in. Random bytes at the end check that reading and writing
 * agree on any content.
 */
#include "settings/ini_file.h"
#include "platform/files.h"
#include "support/temp_folder.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include <random>

namespace lorvane {
namespace {

using test::FileStamp;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// "沒" is 9B 5D and "擺" is 94 5B in GBK: their second bytes are "]" and "[".
const std::string BracketClose = "\x9b\x5d";
// A parser that looked at single bytes would end a section name in the middle of these characters.
// Both strings have to be defined above the case tables, which are built from them in the order of
// definition.
const std::string BracketOpen = "\x94\x5b";

// An expected empty string covers both a missing key and a key with an empty value, since
// readIniValue gives the same for the two.
struct ReadCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a value with one two-byte character at a chosen place near the limit of 10239 bytes.
// After 10238 letters only its first half would fit, so the cut falls before it; after 10237
// letters it ends exactly at the limit and stays.
std::string longValue(std::size_t asciiCount)
{
    return std::string(asciiCount, 'v') + "\xd6\xd0" + "tail";
}

// Names are compared without regard to case and surrounding blanks, and the first of two equal
// sections or keys counts. A later duplicate section is not searched even for keys the first one
// lacks, so j in the second [A] reads empty. One pair of matching quotes is dropped and the blanks
// inside it stay. A lone lead byte such as B0 before a line break must not take the break as its
// second byte, or the next key would be lost.
const ReadCase readCases[] = {
    {"CaseAndBlanks", "[  Risk\t]\r\n \t OdDs \t=  7 5 \t\r\n", "risk", "ODDS", "7 5"},
    {"LowerCaseFileUpperCaseCall", "[risk]\r\nodds=1\r\n", "RISK", "Odds", "1"},
    {"CommentLineIsNoKey", "[a]\r\n;k=1\r\n  ;k=2\r\nk=3\r\n", "a", "k", "3"},
    {"NoInlineComment", "[a]\r\nk=1 ; two\r\n", "a", "k", "1 ; two"},
    {"ValueHoldsEquals", "[a]\r\nk==b=c\r\n", "a", "k", "=b=c"},
    {"KeyBeforeAnySection", "k=1\r\n[a]\r\n", "a", "k", ""},
    {"MissingSection", "[a]\r\nk=1\r\n", "b", "k", ""},
    {"MissingKey", "[a]\r\nk=1\r\n", "a", "j", ""},
    {"KeyOfNextSectionNotInherited", "[a]\r\n[b]\r\nk=1\r\n", "a", "k", ""},
    {"FirstDuplicateSectionWins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=3\r\n", "a", "k", "1"},
    {"DuplicateSectionNeverRead", "[a]\r\nk=1\r\n[A]\r\nk=2\r\nj=3\r\n", "a", "j", ""},
    {"FirstDuplicateKeyWins", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "1"},
    {"EmptyValue", "[a]\r\nk=\r\n", "a", "k", ""},
    {"LfAndLoneCrEndLines", "[a]\nx=1\rk=2\n", "a", "k", "2"},
    {"LastLineWithoutBreak", "[a]\r\nk=2", "a", "k", "2"},
    {"QuotesAreDropped", "[a]\r\nk=\" x \"\r\n", "a", "k", " x "},
    {"SingleQuotesAreDropped", "[a]\r\nk='x'\r\n", "a", "k", "x"},
    {"UnmatchedQuoteStays", "[a]\r\nk=\"x'\r\n", "a", "k", "\"x'"},
    {"SectionNameEndsInCloseBracketByte", "[" + BracketClose + "]\r\nk=1\r\n", BracketClose, "k", "1"},
    {"SectionNameHoldsBothBracketBytes", "[" + BracketOpen + BracketClose + "x]\r\nk=1\r\n",
        BracketOpen + BracketClose + "x", "k", "1"},
    {"ValueEndsInCloseBracketByte", "[a]\r\nk=" + BracketClose + "\r\n", "a", "k", BracketClose},
    {"KeyNameWithBracketBytes", "[a]\r\n" + BracketOpen + BracketClose + "=9\r\n", "a",
        BracketOpen + BracketClose, "9"},
    {"StrayLeadByteDoesNotSwallowLineBreak", "[a]\r\nx=\xb0\r\nk=2\r\n", "a", "k", "2"},
    {"GbkKeysAndValues", "[\xb7\xe7\xcf\xd5]\r\n\xc5\xe2\xc2\xca=\xd6\xd0\r\n", "\xb7\xe7\xcf\xd5",
        "\xc5\xe2\xc2\xca", "\xd6\xd0"},
    {"LongValueCutAt10239", "[a]\r\nk=" + std::string(12000, 'v') + "\r\n", "a", "k",
        std::string(10239, 'v')},
    {"LongValueNotCutInsideACharacter", "[a]\r\nk=" + longValue(10238) + "\r\n", "a", "k",
        std::string(10238, 'v')},
    {"LongValueCharacterEndingAtLimit", "[a]\r\nk=" + longValue(10237) + "\r\n", "a", "k",
        std::string(10237, 'v') + "\xd6\xd0"},
};

class IniReadTest : public testing::TestWithParam<ReadCase> { };

// Goes through a file on disk and compares raw bytes, so a change of encoding on the way would
// show.
TEST_P(IniReadTest, readsValueFromFile)
{
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("test.ini");
    writeBytes(path, c.content);
    EXPECT_EQ(readIniValue(path, c.section, c.key).bytes(), c.expected);
}

// The prefix Ini can serve several fixtures, because the fixture name is part of the full test
// name.
INSTANTIATE_TEST_SUITE_P(Ini, IniReadTest, testing::ValuesIn(readCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, missingFileOrFolderReadsEmpty)
{
    TempFolder folder;
    // Neither case is an error to the caller: a file that cannot be read gives the same empty text
    // as a missing key.
    EXPECT_EQ(readIniValue(folder.file("absent.ini"), "a", "k"), "");
    EXPECT_EQ(readIniValue(folder.path(), "a", "k"), "");
}

// Content before and after one write, byte for byte, with the name and value to set.
struct WriteCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::string value;
    std::string expected;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// A replaced line is written anew as key=value with the spelling of the file: setting k to 9 turns
// a tab and "K = 1 " into "K=9" but keeps its line break. A new key goes behind the last key of
// its section, so comments and blank lines before the next section stay where they are. A missing
// final break is added before a new line, but not when the last line itself is replaced.
const WriteCase writeCases[] = {
    {"ReplaceInPlaceKeepsOtherLines",
        "; top \t\r\nstray\r\n[a]\r\n  x = 0 \r\n\tK = 1 \r\nodd line\n\r\n;k=5\r[b]\r\nk=2\r\n", "A", "k",
        "9", "; top \t\r\nstray\r\n[a]\r\n  x = 0 \r\nK=9\r\nodd line\n\r\n;k=5\r[b]\r\nk=2\r\n"},
    {"ReplaceKeepsMissingFinalBreak", "[a]\r\nk=1", "a", "k", "2", "[a]\r\nk=2"},
    {"ReplaceWithEmptyValue", "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
    {"NewKeyAfterLastKeyBeforeNextSection", "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n", "a", "z", "3",
        "[a]\r\nx=1\r\nz=3\r\n; note\r\n\r\n[b]\r\ny=2\r\n"},
    {"NewKeyInSectionWithoutKeys", "[a]\r\n[b]\r\n", "a", "z", "3", "[a]\r\nz=3\r\n[b]\r\n"},
    {"NewKeyAfterLastLineWithoutBreak", "[a]\r\nx=1", "a", "z", "3", "[a]\r\nx=1\r\nz=3\r\n"},
    {"NewKeyGoesToFirstDuplicateSection", "[a]\r\nx=1\r\n[A]\r\nz=2\r\n", "a", "z", "3",
        "[a]\r\nx=1\r\nz=3\r\n[A]\r\nz=2\r\n"},
    {"NewSectionAtEnd", "[a]\r\nx=1\r\n", "b", "y", "2", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
    {"NewSectionAfterMissingFinalBreak", "[a]\r\nx=1", "b", "y", "2", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
    {"NewSectionInEmptyFile", "", "b", "y", "2", "[b]\r\ny=2\r\n"},
    {"SectionWithCloseBracketByteFound", "[" + BracketClose + "]\r\nk=1\r\n", BracketClose, "k", "2",
        "[" + BracketClose + "]\r\nk=2\r\n"},
    {"ValueWithBracketBytes", "[a]\r\nk=1\r\n", "a", "k", BracketOpen + "]" + BracketClose,
        "[a]\r\nk=" + BracketOpen + "]" + BracketClose + "\r\n"},
};

class IniWriteTest : public testing::TestWithParam<WriteCase> { };

// Besides the exact bytes, the value has to read back through the same parser, which finds the key
// in the line just written.
TEST_P(IniWriteTest, changesOnlyTheKeyLine)
{
    const WriteCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("test.ini");
    writeBytes(path, c.content);
    ASSERT_TRUE(writeIniValue(path, c.section, c.key, c.value));
    EXPECT_EQ(readBytes(path), c.expected);
    EXPECT_EQ(readIniValue(path, c.section, c.key).bytes(), c.value);
    // Counting the entries of the folder shows that whatever was used to replace the file is gone
    // again.
    EXPECT_EQ(folder.entryCount(), 1); // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(Ini, IniWriteTest, testing::ValuesIn(writeCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, writeCreatesMissingFile)
{
    TempFolder folder;
    const std::string path = folder.file("new.ini");
    ASSERT_TRUE(writeIniValue(path, "a", "k", "1"));
    // A new file gets its section line first, and its lines end in CR LF.
    EXPECT_EQ(readBytes(path), "[a]\r\nk=1\r\n");
}

// Here the value to set is already there, so no expected content is needed: it is the content
// itself.
struct UnchangedCase {
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::string value;
};

void PrintTo(const UnchangedCase& c, std::ostream* os)
{
    *os << c.name;
}

// The comparison is with the value as it stands between the blanks, quotes included. Setting "1"
// with its quotes over the same quoted text is no change, although a read would return it without
// them. Blanks around the key and value do not count as a difference, so the line is not tidied up
// either.
const UnchangedCase unchangedCases[] = {
    {"SameValue", "[a]\r\nk=1\r\n", "a", "k", "1"},
    {"SameValueBetweenBlanks", "[ a ]\r\n  k =  1 \r\n", "A", "K", "1"},
    {"SameEmptyValue", "[a]\r\nk=\r\n", "a", "k", ""},
    {"SameQuotedValue", "[a]\r\nk=\"1\"\r\n", "a", "k", "\"1\""},
};

class IniUnchangedTest : public testing::TestWithParam<UnchangedCase> { };

// Equal bytes would not prove that nothing was written, since a rewrite could produce the same
// ones. The stamp taken before and after shows whether the file itself was touched.
TEST_P(IniUnchangedTest, leavesFileUntouched)
{
    const UnchangedCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("test.ini");
    writeBytes(path, c.content);
    const FileStamp before = FileStamp::of(path);
    // Doing nothing counts as success, because the file already says what was asked for.
    ASSERT_TRUE(writeIniValue(path, c.section, c.key, c.value));
    EXPECT_EQ(FileStamp::of(path), before);
    EXPECT_EQ(readBytes(path), c.content);
}

INSTANTIATE_TEST_SUITE_P(Ini, IniUnchangedTest, testing::ValuesIn(unchangedCases),
    [](const auto& info) { return std::string(info.param.name); });

// A changed file is replaced by a new one under the same name, not written over in place. The new
// file therefore has to take over the mark that was set on the old one.
TEST(IniFileTest, changedWriteReplacesFileAndKeepsItsMode)
{
    TempFolder folder;
    const std::string path = folder.file("test.ini");
    writeBytes(path, "[a]\r\nk=1\r\n");
    test::markFile(path);
    // Makes sure the mark took hold at all; otherwise the check after the write would say nothing.
    ASSERT_TRUE(test::isMarked(path));
    const FileStamp before = FileStamp::of(path);

    ASSERT_TRUE(writeIniValue(path, "a", "k", "2"));

    // A different identity shows that another file now carries the name.
    EXPECT_NE(FileStamp::of(path).identity, before.identity);
    EXPECT_TRUE(test::isMarked(path));
    EXPECT_EQ(readBytes(path), "[a]\r\nk=2\r\n");
    EXPECT_EQ(folder.entryCount(), 1);
}

TEST(IniFileTest, failedWriteReturnsFalseAndKeepsWhatWasThere)
{
    TempFolder folder;
    // A folder where the file should be: neither readable as a file nor replaceable by one.
    const std::string path = folder.file("taken.ini");
    std::filesystem::create_directory(path);
    // A file inside the folder gives the test something that would be lost if the folder were
    // replaced.
    writeBytes(path + "/inside", "kept");

    // Fails as a whole, while the call below starts with the content ready and so reaches the
    // replacing of the file.
    EXPECT_FALSE(writeIniValue(path, "a", "k", "1"));
    // The last step alone, the rename, fails too; its temporary file must not stay behind.
    EXPECT_FALSE(replaceFileContent(path, "[a]\r\nk=1\r\n"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(readBytes(path + "/inside"), "kept");
    // Only the folder itself may be left after the two failed attempts.
    EXPECT_EQ(folder.entryCount(), 1);

    // A missing file is created but a missing folder is not: the write fails and leaves no folder
    // behind.
    EXPECT_FALSE(writeIniValue(folder.file("missing/test.ini"), "a", "k", "1"));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

TEST(IniFileTest, emptyNamesAreRefused)
{
    TempFolder folder;
    const std::string path = folder.file("test.ini");
    EXPECT_FALSE(writeIniValue(path, "", "k", "1"));
    // A name of blanks only is as empty as "", since names are trimmed before they are compared;
    // such a key could not be found again.
    EXPECT_FALSE(writeIniValue(path, "a", " ", "1"));
    // The refusal comes before the file is created.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A line break would put the rest of the value on a line of its own, where it could pass for
// another key: "x\r\nk2=1" must not set k2.
TEST(IniFileTest, lineBreaksInNamesAndValuesAreRefused)
{
    TempFolder folder;
    const std::string path = folder.file("test.ini");
    writeBytes(path, "[a]\r\nk=1\r\n");
    // CR and LF are tried alone and together, and in the section, the key and the value, because
    // the reader ends a line at either character.
    for (const auto& [section, key, value] : {std::tuple{"a", "k", "x\r\nk2=1"}, {"a", "k", "x\n"},
             {"a", "k", "\r"}, {"a\r\nb", "k", "1"}, {"a", "k\nk2", "1"}}) {
        EXPECT_FALSE(writeIniValue(path, section, key, value)) << value;
        // The function on text in memory refuses as well, so the check does not depend on going
        // through a file.
        EXPECT_FALSE(withIniValue("[a]\r\nk=1\r\n", section, key, value));
    }
    // One look at the end is enough: any of the refused writes would have left its trace in the
    // bytes.
    EXPECT_EQ(readBytes(path), "[a]\r\nk=1\r\n");
    EXPECT_EQ(readIniValue(path, "a", "k2"), "");
}

// Defined before formCases, which is built from it. In the tests it is also the way to settle the
// encoding without any known names.
const std::string ByteOrderMark = "\xEF\xBB\xBF";
// Two of the names the settings file holds, in UTF-8.
const std::string KnownNames[] = {"风险参数", "赔率"};

// The bytes of a file with the encoding and mark they should be recognised by.
struct FormCase {
    const char* name;
    std::string bytes;
    IniEncoding encoding;
    // Recorded apart from the encoding, since a file can begin with the mark and still hold GBK
    // behind it.
    bool byteOrderMark;
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// Behind a mark, valid UTF-8 is taken as UTF-8 and anything else as GBK. Without a mark the bytes
// have to be valid UTF-8 and also contain one of the known names, in whatever place. The validity
// is strict: a character cut short (E4 B8), an overlong form (C0 AF) and a surrogate (ED A0 80)
// each make the whole file GBK, even though the known names are in it.
const FormCase formCases[] = {
    {"Ascii", "[a]\r\nk=1\r\n", IniEncoding::Gbk, false},
    {"Gbk", gbkText("[风险参数]\r\n赔率=45\r\n").bytes(), IniEncoding::Gbk, false},
    {"Utf8NamingAKnownName", "[风险参数]\r\n赔率=45\r\n", IniEncoding::Utf8, false},
    {"Utf8NamingAKnownNameInAValue", "[a]\r\nk=风险参数\r\n", IniEncoding::Utf8, false},
    // Nothing says what the bytes were meant as, so they are taken as the program's own.
    {"Utf8NamingNoKnownName", "[其他]\r\n键=值\r\n", IniEncoding::Gbk, false},
    // "隆" is C2 A1 in GBK, which is also "¡" in UTF-8.
    {"GbkThatIsAlsoUtf8", gbkText("[a]\r\nk=隆\r\n").bytes(), IniEncoding::Gbk, false},
    {"CutUtf8", "[风险参数]\r\n赔率=\xE4\xB8\r\n", IniEncoding::Gbk, false},
    {"OverlongUtf8", "[风险参数]\r\n赔率=\xC0\xAF\r\n", IniEncoding::Gbk, false},
    {"Utf8Surrogate", "[风险参数]\r\n赔率=\xED\xA0\x80\r\n", IniEncoding::Gbk, false},
    {"MarkAndUtf8", ByteOrderMark + "[风险参数]\r\n赔率=45\r\n", IniEncoding::Utf8, true},
    {"MarkAndUtf8NamingNoKnownName", ByteOrderMark + "[其他]\r\n键=值\r\n", IniEncoding::Utf8, true},
    {"MarkAndAscii", ByteOrderMark + "[a]\r\nk=1\r\n", IniEncoding::Utf8, true},
    {"MarkOnly", ByteOrderMark, IniEncoding::Utf8, true},
    {"MarkAndGbk", ByteOrderMark + gbkText("[风险参数]\r\n赔率=45\r\n").bytes(), IniEncoding::Gbk, true},
    // Only at the very start is it a mark.
    {"MarkLater", "[a]\r\n" + ByteOrderMark + "\r\n", IniEncoding::Gbk, false},
};

class IniFormTest : public testing::TestWithParam<FormCase> { };

TEST_P(IniFormTest, tellsTheEncodingAndKeepsTheBytes)
{
    const FormCase& c = GetParam();
    // Building a document only looks at the bytes. They come back unchanged, with the mark, and
    // nothing counts as a change.
    const IniDocument document(c.bytes, KnownNames);
    EXPECT_EQ(document.encoding(), c.encoding);
    EXPECT_EQ(document.hasByteOrderMark(), c.byteOrderMark);
    EXPECT_EQ(document.bytes(), c.bytes);
    EXPECT_FALSE(document.changed());
}

INSTANTIATE_TEST_SUITE_P(Ini, IniFormTest, testing::ValuesIn(formCases),
    [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 file is read by the same rules as a GBK one, and hands out GBK.
TEST(IniFileTest, utf8IsReadByTheSameRules)
{
    // Trimming, comments, quotes, duplicates and letter case once more, now with names of several
    // bytes in UTF-8.
    const std::tuple<std::string, const char*, const char*, std::string> cases[] = {
        {"[ 风险参数 ]\r\n  赔率 = 4 5 \t\r\n", "风险参数", "赔率", "4 5"},
        {"[风险参数]\r\n;赔率=1\r\n赔率=\"四十\"\r\n赔率=2\r\n", "风险参数", "赔率", "四十"},
        {"[Risk]\r\nODDS=中\r\n", "risk", "odds", "中"},
        {"[风险参数]\r\n回水=1\r\n", "风险参数", "赔率", ""},
    };
    for (const auto& [content, section, key, value] : cases) {
        SCOPED_TRACE(content);
        // No known names are given, so the mark alone makes these documents UTF-8.
        const IniDocument document(ByteOrderMark + content, {});
        ASSERT_EQ(document.encoding(), IniEncoding::Utf8);
        // The names are passed as GBK although the file holds them in UTF-8, so one side has to be
        // converted before they can match.
        EXPECT_EQ(document.read(gbkText(section), gbkText(key)), gbkText(value));
    }
    // The longest value is counted in the GBK bytes handed out: 6000 characters of three bytes
    // each become 12000 bytes, cut to 5119 whole characters.
    std::string many;
    for (int i = 0; i < 6000; ++i)
        many += "中";
    const IniDocument document(ByteOrderMark + "[a]\r\nk=" + many + "\r\n", {});
    const Text read = document.read("a", "k");
    // The limit of 10239 is odd and each character takes two bytes, so the last byte stays unused
    // and 5119 × 2 = 10238 are returned.
    EXPECT_EQ(read.size(), 10238u);
    EXPECT_EQ(read.substr(0, 4), "\xd6\xd0\xd6\xd0");
}

TEST(IniFileTest, utf8IsChangedInUtf8WhileTheMarkIsThere)
{
    IniDocument document(ByteOrderMark + "[风险参数]\r\n赔率=45\r\n", KnownNames);
    // Setting the value that is already there succeeds and leaves the document unchanged, so a
    // caller can tell from changed whether a write is needed.
    ASSERT_TRUE(document.set(gbkText("风险参数"), gbkText("赔率"), "45"));
    EXPECT_FALSE(document.changed());
    ASSERT_TRUE(document.set(gbkText("风险参数"), gbkText("回水"), gbkText("八")));
    // The section does not exist yet and is added at the end, while the key set before goes behind
    // the last key of its own section.
    ASSERT_TRUE(document.set(gbkText("用户中心"), gbkText("结算赔率"), "40"));
    EXPECT_TRUE(document.changed());
    EXPECT_FALSE(document.turnedIntoGbk());
    // The GBK names and values passed in have become UTF-8 here, in line with the rest of the file
    // and its mark.
    EXPECT_EQ(document.bytes(),
        ByteOrderMark + "[风险参数]\r\n赔率=45\r\n回水=八\r\n[用户中心]\r\n结算赔率=40\r\n");
    EXPECT_EQ(document.read(gbkText("风险参数"), gbkText("回水")), gbkText("八"));
    // Refused for its line break. The value set earlier has to survive the refusal.
    EXPECT_FALSE(document.set(gbkText("风险参数"), gbkText("回水"), "1\r\n[x]"));
    EXPECT_EQ(document.read(gbkText("风险参数"), gbkText("回水")), gbkText("八"));
}

TEST(IniFileTest, utf8WithoutTheMarkTurnsIntoGbkAtItsFirstChange)
{
    IniDocument document("; 备注\r\n[风险参数]\r\n赔率=45\r\n", KnownNames);
    ASSERT_EQ(document.encoding(), IniEncoding::Utf8);
    // A set that changes nothing must not convert the file either, or merely saving the same value
    // would rewrite it in another encoding.
    ASSERT_TRUE(document.set(gbkText("风险参数"), gbkText("赔率"), "45"));
    EXPECT_FALSE(document.changed());
    EXPECT_EQ(document.encoding(), IniEncoding::Utf8);

    ASSERT_TRUE(document.set(gbkText("风险参数"), gbkText("回水"), gbkText("八")));
    EXPECT_TRUE(document.changed());
    EXPECT_TRUE(document.turnedIntoGbk());
    // From here on the document is GBK, so further values go in without conversion.
    EXPECT_EQ(document.encoding(), IniEncoding::Gbk);
    // The conversion takes in the whole text, including the comment in front of the section, not
    // just the line that was added.
    EXPECT_EQ(document.bytes(), gbkText("; 备注\r\n[风险参数]\r\n赔率=45\r\n回水=八\r\n").bytes());
}

// What a GBK file would not keep stays UTF-8, and what a UTF-8 file could not keep is refused.
TEST(IniFileTest, nothingIsLostBetweenTheEncodings)
{
    // Each content has one character in a comment that keeps the file from becoming GBK.
    // Converting it would damage a line the change has nothing to do with.
    const std::pair<const char*, std::string> kept[] = {
        {"NoGbkForm", "; \xF0\x9F\x98\x80\r\n[风险参数]\r\n赔率=45\r\n"},
        // One byte in GBK, which the text layer would read as the start of a two-byte character.
        {"EuroSign", "; €\r\n[风险参数]\r\n赔率=45\r\n"},
    };
    for (const auto& [name, content] : kept) {
        SCOPED_TRACE(name);
        IniDocument document(content, KnownNames);
        ASSERT_EQ(document.encoding(), IniEncoding::Utf8);
        ASSERT_TRUE(document.set(gbkText("风险参数"), gbkText("赔率"), "46"));
        // The set succeeds all the same; the document simply stays in the encoding it has.
        EXPECT_FALSE(document.turnedIntoGbk());
        std::string expected = content;
        // The expected bytes are the original with only the two digits exchanged, so the character
        // in the comment is checked to be whole.
        expected.replace(expected.find("45"), 2, "46");
        EXPECT_EQ(document.bytes(), expected);
    }
    IniDocument document(ByteOrderMark + "[风险参数]\r\n赔率=45\r\n", KnownNames);
    // Joined from two literals, because a 5 directly behind \xB0 would be read as part of the
    // hexadecimal escape. B0 followed by "5" is no GBK character.
    const std::string brokenGbk = std::string("4\xB0") + "5";
    EXPECT_FALSE(document.set(gbkText("风险参数"), gbkText("赔率"), brokenGbk));
    // A section name that is no whole GBK text is refused in the same way as the value above.
    EXPECT_FALSE(document.set("\xB0", gbkText("赔率"), "46"));
    // After both refusals the document must be as it was loaded, without a half-made change.
    EXPECT_FALSE(document.changed());
    EXPECT_EQ(document.bytes(), ByteOrderMark + "[风险参数]\r\n赔率=45\r\n");
}

// A file that is not regular is neither read nor written through the INI functions either.
TEST(IniFileTest, aFolderUnderTheNameIsNeitherReadNorReplaced)
{
    TempFolder folder;
    const std::string path = folder.file("taken.ini");
    std::filesystem::create_directory(path);
    // readIniFile gives no document here and says why in its status, where readIniValue would only
    // return an empty text.
    const IniFileRead read = readIniFile(path);
    EXPECT_FALSE(read.document);
    EXPECT_EQ(read.status.fault, FileFault::Directory);
    // Storing checks what is under the name too and gives the same fault, so the folder is not
    // replaced even by an empty document.
    EXPECT_EQ(storeIniFile(path, IniDocument()).fault, FileFault::Directory);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Bytes drawn mostly from the characters that steer the parser, so that sections, keys, comments,
// broken two-byte characters and stray line breaks all turn up.
std::string garbage(unsigned seed, std::size_t size)
{
    // CR and LF stand in the list twice, which doubles their chance and gives the text many short
    // lines.
    static const std::string steering = "[]=; \t\r\n\r\nkKaA\"'";
    // The seed alone decides the bytes, so a failing seed can be run again with the same standard
    // library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string bytes;
    while (bytes.size() < size) {
        // Of ten draws, five give a steering character, two a two-byte character with a bracket in
        // it, and three any byte at all, including 0 and lone lead bytes.
        const int kind = pick(random);
        if (kind < 5)
            bytes.push_back(steering[static_cast<std::size_t>(anyByte(random)) % steering.size()]);
        else if (kind < 7)
            bytes.append(kind == 5 ? BracketClose : BracketOpen);
        else
            bytes.push_back(static_cast<char>(anyByte(random)));
    }
    // The length can be one above size, when the last draw adds a two-byte character.
    return bytes;
}

TEST(IniFileTest, anyBytesReadAndWriteConsistently)
{
    TempFolder folder;
    const std::string path = folder.file("garbage.ini");
    const std::string freshSection = "\xd0\xc2"; // no garbage byte sequence builds "[新]"
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::string original = garbage(seed, 3000);
        writeBytes(path, original);
        // The results are not compared, since nothing is known about them; the reads only have to
        // get through such content, with an empty section name too.
        for (const char* section : {"a", "A", "k", "", "\x9b\x5d"})
            readIniValue(path, section, "k");

        // Whether the garbage already holds such a section or key depends on the seed, so this may
        // replace a line, add a key or add a section.
        ASSERT_TRUE(writeIniValue(path, "a", "k", "v1"));
        EXPECT_EQ(readIniValue(path, "a", "k"), "v1");
        const FileStamp written = FileStamp::of(path);
        // Writing the same value again must find the line just written and leave the file alone,
        // whatever surrounds it.
        ASSERT_TRUE(writeIniValue(path, "a", "k", "v1"));
        EXPECT_EQ(FileStamp::of(path), written);

        const std::string beforeAppend = readBytes(path);
        ASSERT_TRUE(writeIniValue(path, freshSection, "k", "v2"));
        const std::string afterAppend = readBytes(path);
        // A new section is only appended, so everything in front of it has to be the same byte for
        // byte.
        EXPECT_EQ(afterAppend.substr(0, beforeAppend.size()), beforeAppend);
        EXPECT_EQ(readIniValue(path, freshSection, "k"), "v2");
        // The garbage between the two sections must not hide the earlier key or change what it
        // reads as.
        EXPECT_EQ(readIniValue(path, "a", "k"), "v1");
    }
}

// The section read whole agrees with every single read of its keys, under all the reading rules.
TEST(IniSectionTest, entriesReadAsSingleKeysDo)
{
    // Runs the single-value table again, so a new reading rule added there is checked for whole
    // sections as well.
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.name);
        const std::vector<IniEntry> entries = iniSectionEntries(c.content, c.section);
        for (const IniEntry& entry : entries)
            EXPECT_EQ(findIniValue(c.content, c.section, entry.key), entry.value) << entry.key;
        const std::optional<Text> value = findIniValue(c.content, c.section, c.key);
        // Counts the listed entries that carry the wanted name. Instead of comparing the names
        // here, it puts each key into a one-line section and looks it up there, so the parser's
        // own rules for case and blanks decide.
        const auto named = std::count_if(entries.begin(), entries.end(),
            [&](const IniEntry& e) { return findIniValue("[s]\r\n" + e.key + "=x\r\n", "s", c.key); });
        // A key that can be read is listed exactly once, even if the file repeats it, and one that
        // cannot be read is not listed.
        EXPECT_EQ(named, value ? 1 : 0);
    }
}

TEST(IniSectionTest, entriesInFileOrderFirstOfEachNameAndNoOtherSection)
{
    // Holds a key before any section, a comment, a line without an equals sign, a repeated key and
    // a repeated section; none of these may appear in the lists below.
    const std::string content = "k=0\r\n[a]\r\nx=1\r\n; y=9\r\nodd\r\n Y = \" 2 \"\r\nX=3\r\n[b]\r\nz=4\r\n"
                                "[A]\r\nw=5\r\n";
    // Names keep the spelling of the file and values lose their quotes. X=3 is dropped as the
    // second x, and w belongs to the second [A], which is not read.
    EXPECT_EQ(iniSectionEntries(content, "A"), (std::vector<IniEntry>{{"x", "1"}, {"Y", " 2 "}}));
    EXPECT_EQ(iniSectionEntries(content, "b"), (std::vector<IniEntry>{{"z", "4"}}));
    EXPECT_TRUE(iniSectionEntries(content, "c").empty());
    EXPECT_TRUE(iniSectionEntries(content, "").empty());
    EXPECT_TRUE(iniSectionEntries("", "a").empty());
}

// An empty optional means there was nothing to remove, which differs from a text that is empty
// after the removal. Only the first of two equal keys goes, so after removing k=1 the k=2 behind
// it becomes the value that is read. The line is taken together with its break.
TEST(IniSectionTest, removingAKeyTakesItsWholeLineAndNothingElse)
{
    const std::tuple<std::string, std::string, std::string, std::optional<std::string>> cases[] = {
        {"[a]\r\nx=1\r\n k =2\r\ny=3\r\n", "A", "K", "[a]\r\nx=1\r\ny=3\r\n"},
        {"[a]\r\nk=2", "a", "k", "[a]\r\n"},
        {"[a]\nk=1\nk=2\n", "a", "k", "[a]\nk=2\n"},
        {"[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", std::nullopt},
        {"[a]\r\n;k=1\r\n", "a", "k", std::nullopt},
        {"", "a", "k", std::nullopt},
        {"[a]\r\nk=1\r\n", "", "k", std::nullopt},
    };
    for (const auto& [content, section, key, expected] : cases) {
        SCOPED_TRACE(content);
        EXPECT_EQ(withoutIniKey(content, section, key), expected);
    }
}

TEST(IniSectionTest, documentListsAndRemovesInEitherEncoding)
{
    IniDocument gbk(gbkText("[类别词]\r\n家禽=牛.马\r\n前三=01.02.03\r\n").bytes(), {});
    // The file is GBK here, so names and values are compared with their GBK form, in the order of
    // the file.
    EXPECT_EQ(gbk.entries(gbkText("类别词")),
        (std::vector<IniEntry>{{gbkText("家禽"), gbkText("牛.马")}, {gbkText("前三"), "01.02.03"}}));
    // Removing a key that is not there succeeds without a change, just as setting an equal value
    // does.
    ASSERT_TRUE(gbk.remove(gbkText("类别词"), gbkText("野兽")));
    EXPECT_FALSE(gbk.changed());
    ASSERT_TRUE(gbk.remove(gbkText("类别词"), gbkText("家禽")));
    EXPECT_TRUE(gbk.changed());
    EXPECT_EQ(gbk.bytes(), gbkText("[类别词]\r\n前三=01.02.03\r\n").bytes());

    // A file written by hand in UTF-8 lists in GBK, and keeps its mark and encoding on removal.
    IniDocument marked(ByteOrderMark + "[类别词]\r\n家禽=牛.马\r\n前三=01.02.03\r\n", {});
    EXPECT_EQ(marked.entries(gbkText("类别词")),
        (std::vector<IniEntry>{{gbkText("家禽"), gbkText("牛.马")}, {gbkText("前三"), "01.02.03"}}));
    ASSERT_TRUE(marked.remove(gbkText("类别词"), gbkText("前三")));
    // The mark and the UTF-8 text stay, and only the line of the removed key is gone.
    EXPECT_EQ(marked.bytes(), ByteOrderMark + "[类别词]\r\n家禽=牛.马\r\n");
    EXPECT_FALSE(marked.turnedIntoGbk());

    // Without the mark it turns into GBK at the removal, as at any other change.
    const std::string sectionName[] = {"类别词"};
    IniDocument plain("[类别词]\r\n家禽=牛.马\r\n前三=01.02.03\r\n", sectionName);
    // The section name was passed as a known name. Without it the bytes, which carry no mark,
    // would count as GBK and the removal would not find the section.
    ASSERT_EQ(plain.encoding(), IniEncoding::Utf8);
    ASSERT_TRUE(plain.remove(gbkText("类别词"), gbkText("前三")));
    EXPECT_TRUE(plain.turnedIntoGbk());
    // The remaining lines are GBK now, though the removed key was the only thing asked to change.
    EXPECT_EQ(plain.bytes(), gbkText("[类别词]\r\n家禽=牛.马\r\n").bytes());
}

} // namespace
} // namespace lorvane
