/*
 * Checks user-taught words, which stand for signs, category words or numbers in a betting slip,
 * from the typed line to the finished ledger. A line is split into word and meaning, the pair is
 * checked, and pairs that pass become extra rows of the year's category table, whose row order
 * decides what gets replaced first. The tally engine then counts the expanded slip. Fixed cases
 * pin the rules, while seeded random texts compare the fast code with the literal passes and with
 * a tally given no taught words. Literals are UTF-8 and go through gbk() before use, since the
 * code under test works on GBK bytes.
 */
#include "support/fakes.h"
#include "support/literal_tally.h"
#include "support/touched_entries.h"
#include "tally/category_table.h"
#include "tally/tally_engine.h"
#include "tally/tally_slip.h"
#include "tally/taught_words.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

namespace lorvane {
namespace {

using test::gbk;
using test::touched;

// Keeps the order and any repeated word as given, because the table lets the first of two equal
// words count.
TaughtWords taught(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    TaughtWords words;
    for (const auto& [word, meaning] : lines)
        words.push_back({gbk(word), gbk(meaning)});
    return words;
}

// Joins the numbers in the order given, without sorting or merging, so comparing the text also
// checks order and duplicates.
std::string numbersText(const std::vector<int>& numbers)
{
    std::string out;
    for (int n : numbers)
        out += (out.empty() ? "" : " ") + gbkToUtf8(twoDigit(n));
    return out;
}

// "NN=amount" for every number of a list, as touched() prints them.
std::string each(const char* numbers, const char* amount)
{
    std::string out;
    // The list is read in steps of three characters, two digits and a space. The last number has
    // no space after it, so the step is capped at what is left; "04 06" with amount "20" gives
    // "04=20 06=20".
    for (std::string_view rest = numbers; !rest.empty();) {
        out += (out.empty() ? "" : " ") + std::string(rest.substr(0, 2)) + "=" + amount;
        rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    }
    return out;
}

// The numbers of 牛, 马, 羊, 鸡, 狗 and 猪 by year. The 49 numbers over twelve signs give four to a sign
// and a fifth to the sign of the year. 2024 is a 龙 year, outside these six, so the list has 24
// numbers; 2026 is a 马 year, so it has 25.
const char* const Poultry2024 = "04 06 07 08 10 11 16 18 19 20 22 23 28 30 31 32 34 35 40 42 43 44 46 47";
const char* const Poultry2026 = "01 06 08 09 10 12 13 18 20 21 22 24 25 30 32 33 34 36 37 42 44 45 46 48 49";

TEST(TaughtWordCheck, WhatTheTallyCanCount)
{
    // Columns are word, meaning, expected fault and the part blamed. Parts are split at "." and
    // trimmed, and blank ones are skipped, so " 01 . . 02 ." passes while " . . " has no meaning
    // at all. A number has one or two half-width digits and lies in 1 to 49, which rules out "0",
    // "50" and "001". "0头单" is itself a table word, yet is reported as HalfWidth: that test comes
    // before the table test.
    const std::tuple<const char*, const char*, TaughtWordFault, const char*> cases[] = {
        {"家禽", "牛.马.羊.鸡.狗.猪", TaughtWordFault::None, ""},
        {"前三", "01.02.3", TaughtWordFault::None, ""},
        {"前三", " 01 . . 02 .", TaughtWordFault::None, ""},
        {"小红", "小.红", TaughtWordFault::None, ""},
        {"红肖", "鼠.兔.马.鸡", TaughtWordFault::None, ""},
        {"头单", "0头单.1头单", TaughtWordFault::None, ""},
        {"", "01", TaughtWordFault::NoWord, ""},
        {"家禽1", "01", TaughtWordFault::HalfWidth, ""},
        {"ab", "01", TaughtWordFault::HalfWidth, ""},
        {"家 禽", "01", TaughtWordFault::HalfWidth, ""},
        {"家　禽", "01", TaughtWordFault::HalfWidth, ""},
        {"0头单", "01", TaughtWordFault::HalfWidth, ""},
        {"各肖", "01", TaughtWordFault::MarkCharacter, ""},
        {"元宝", "01", TaughtWordFault::MarkCharacter, ""},
        {"红", "01", TaughtWordFault::TableWord, ""},
        {"红单", "01", TaughtWordFault::TableWord, ""},
        {"龙", "马", TaughtWordFault::TableWord, ""},
        {"家禽", "", TaughtWordFault::NoMeaning, ""},
        {"家禽", " . . ", TaughtWordFault::NoMeaning, ""},
        {"家禽", "牛.猫", TaughtWordFault::UnknownPart, "猫"},
        {"家禽", "牛、马", TaughtWordFault::UnknownPart, "牛、马"},
        {"前", "0", TaughtWordFault::UnknownPart, "0"},
        {"前", "50", TaughtWordFault::UnknownPart, "50"},
        {"前", "001", TaughtWordFault::UnknownPart, "001"},
        {"前", "１", TaughtWordFault::UnknownPart, "１"},
        {"前", "01-03", TaughtWordFault::UnknownPart, "01-03"},
    };
    for (const auto& [word, meaning, fault, part] : cases) {
        SCOPED_TRACE(std::string(word) + "=" + meaning);
        const TaughtWordCheck check = checkTaughtWord(gbk(word), gbk(meaning));
        EXPECT_EQ(check.fault, fault);
        EXPECT_EQ(check.ok(), fault == TaughtWordFault::None);
        // A part is named just for UnknownPart; with the other faults it stays empty.
        EXPECT_EQ(check.part, gbk(part));
        EXPECT_EQ(taughtWordFaultText(check).empty(), check.ok());
    }
    // Bytes that are no GBK character are no word either.
    EXPECT_EQ(checkTaughtWord("\xB0", "01").fault, TaughtWordFault::HalfWidth);
    // 0xB0 can lead a GBK character, but 0x30 is below the lowest trail byte, 0x40.
    EXPECT_EQ(checkTaughtWord("\xB0\x30", "01").fault, TaughtWordFault::HalfWidth);
    // 0x80 is no lead byte, so the whole character B0 A1 after it does not save the word.
    EXPECT_EQ(checkTaughtWord("\x80\xB0\xA1", "01").fault, TaughtWordFault::HalfWidth);
    EXPECT_EQ(gbkToUtf8(taughtWordFaultText(checkTaughtWord(gbk("家禽"), gbk("牛.猫")))),
        "“猫”不是生肖、类别词，也不是 01～49 的号码");
}

// The result is sorted and free of duplicates: in 2024 牛 is 04 16 28 40, so "牛.04.牛.1" gives five
// numbers. One unknown part empties the whole result, so "牛.猫" does not fall back to the numbers
// of 牛. Elements move with the year as signs do: 金 starts at 02 03 in 2024 and at 04 05 in 2026.
TEST(TaughtWordNumbers, FollowTheYearAndCountEachNumberOnce)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"牛.马.羊.鸡.狗.猪", 2024, Poultry2024},
        {"牛.马.羊.鸡.狗.猪", 2026, Poultry2026},
        {"01.02.3", 2024, "01 02 03"},
        {"牛.04.牛.1", 2024, "01 04 16 28 40"},
        {"49.红.1", 2024, "01 02 07 08 12 13 18 19 23 24 29 30 34 35 40 45 46 49"},
        {"金", 2026, "04 05 12 13 26 27 34 35 42 43"},
        {"金", 2024, "02 03 10 11 24 25 32 33 40 41"},
        {"牛.猫", 2024, ""},
        {"", 2024, ""},
    };
    for (const auto& [meaning, year, numbers] : cases) {
        SCOPED_TRACE(std::string(meaning) + " " + std::to_string(year));
        EXPECT_EQ(numbersText(taughtWordNumbers(gbk(meaning), year)), numbers);
    }
}

// The line is cut at its first equals sign, half or full width, and later ones stay in the
// meaning. Splitting refuses nothing: a line without a sign is a word with an empty meaning, which
// checkTaughtWord then reports.
TEST(TaughtWordLine, TypedLinesAndTheLineShown)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"家禽=牛.马", "家禽", "牛.马"},
        {" 前三 ＝ 01.02 ", "前三", "01.02"},
        {"家禽=牛=马", "家禽", "牛=马"},
        {"家禽＝牛=马", "家禽", "牛=马"},
        {"家禽", "家禽", ""},
        {"=01", "", "01"},
        {"", "", ""},
    };
    for (const auto& [line, word, meaning] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(taughtWordOfLine(gbk(line)), (TaughtWord{gbk(word), gbk(meaning)}));
    }
    // Writing a line uses the half-width sign, whichever one was typed.
    EXPECT_EQ(gbkToUtf8(taughtWordLine({gbk("家禽"), gbk("牛.马")})), "家禽=牛.马");
}

// The words offered with one click all count, and none is a table word or offered twice.
TEST(TaughtWordLine, CommonWordsAllCheckAndEachNamesSixSigns)
{
    std::vector<Text> seen;
    for (const TaughtWord& word : commonTaughtWords()) {
        SCOPED_TRACE(gbkToUtf8(word.word));
        EXPECT_TRUE(checkTaughtWord(word.word, word.meaning).ok());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), word.word), 0);
        seen.push_back(word.word);
        EXPECT_EQ(splitText(word.meaning, ".").size(), 6u);
        // Six signs: half the numbers, 24 or 25 in every year.
        const std::size_t count = taughtWordNumbers(word.meaning, 2026).size();
        EXPECT_TRUE(count == 24 || count == 25) << count;
    }
    // The position in the list is pinned too, not just the content.
    EXPECT_EQ(gbkToUtf8(taughtWordLine(commonTaughtWords()[0])), "家禽=牛.马.羊.鸡.狗.猪");
    EXPECT_EQ(gbkToUtf8(taughtWordLine(commonTaughtWords()[1])), "野兽=鼠.虎.兔.龙.蛇.猴");
}

// A missing word is recorded as a failure without ending the test, and the row count comes back,
// one past the last valid index.
std::size_t rowIndex(const CategoryTable& table, const char* word)
{
    for (std::size_t r = 0; r < table.rows().size(); ++r)
        if (table.rows()[r].word == gbk(word))
            return r;
    ADD_FAILURE() << "no row " << word;
    return table.rows().size();
}

// A taught word that holds a table word is read first, one that stands inside a table word is read
// after it, and every word that holds another still comes before it.
TEST(TaughtTable, TaughtWordsTakeTheirPlaceByTheRuleOfTheOrder)
{
    // Six of the nine pairs count. 红 is already a table word, the second 家禽 repeats an earlier
    // one, and 猫 has a meaning that cannot be resolved.
    const TaughtWords words
        = taught({{"合", "01"}, {"家禽", "牛.马.羊.鸡.狗.猪"}, {"头单", "02"}, {"红", "03"},
            {"红肖", "鼠.兔.马.鸡"}, {"家禽", "01"}, {"猫", "猫"}, {"家禽兽", "04"}, {"禽兽", "05"}});
    const CategoryTable table(2024, words);
    const auto& rows = table.rows();
    ASSERT_EQ(rows.size(), 88u + 6);
    std::size_t taughtRows = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        taughtRows += rows[i].taught ? 1 : 0;
        // Compares all ordered pairs of rows. Were 家禽 replaced before 家禽兽, the longer word would
        // lose its front to numbers and leave a stray 兽 in the text.
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (i != j && findAtCharStart(rows[i].word, rows[j].word) != std::string_view::npos) {
                EXPECT_LT(i, j) << gbkToUtf8(rows[i].word) << " holds " << gbkToUtf8(rows[j].word);
            }
        }
    }
    EXPECT_EQ(taughtRows, 6u);

    // Words standing in no table word come first, longest first; the first 家禽 counts.
    EXPECT_EQ(gbkToUtf8(rows[0].word), "家禽兽");
    EXPECT_EQ(rowIndex(table, "家禽"), 1u);
    EXPECT_EQ(numbersText(rows[1].numbers), Poultry2024);
    EXPECT_LT(rowIndex(table, "红肖"), rowIndex(table, "红双"));
    // 头单 stands inside 0头单 to 4头单, so it goes directly behind the last of them; 合 does the same
    // behind 10合.
    EXPECT_EQ(rowIndex(table, "头单"), rowIndex(table, "4头单") + 1);
    EXPECT_EQ(rowIndex(table, "合"), rowIndex(table, "10合") + 1);
    // 红 keeps its table row: the taught 红 is left out.
    EXPECT_FALSE(rows[rowIndex(table, "红")].taught);
    EXPECT_EQ(
        rows[rowIndex(table, "红")].replacement, gbk(" 01 02 07 08 12 13 18 19 23 24 29 30 34 35 40 45 46 "));

    // Table words keep their meaning when a taught word stands inside them: 0头单 and 合单 are
    // unaffected by 头单 and 合. The longest match wins in 家禽兽, while in 野禽兽 just the taught tail is
    // replaced. Replacements carry a space at both ends, so numbers do not run into the text
    // around them.
    const std::pair<const char*, const char*> expansions[] = {
        {"红肖", " 02 05 08 11 14 17 20 23 26 29 32 35 38 41 44 47 "},
        {"红单", " 01 07 13 19 23 29 35 45 "},
        {"0头单", " 01 03 05 07 09 "},
        {"头单", " 02 "},
        {"合单", " 01 03 05 07 09 10 12 14 16 18 21 23 25 27 29 30 32 34 36 38 41 43 45 47 49 "},
        {"合子", " 01 子"},
        {"家禽兽", " 04 "},
        {"野禽兽", "野 05 "},
        {"猫", "猫"},
    };
    for (const auto& [text, expanded] : expansions)
        EXPECT_EQ(gbkToUtf8(expandCategories(gbk(text), table)), expanded) << text;
}

TEST(TaughtTable, WithoutWordsThatCountItIsTheYearsTable)
{
    // The second list fails in three ways: a table word, an unknown meaning and a half-width word.
    for (const TaughtWords& words : {TaughtWords{}, taught({{"红", "01"}, {"猫", "猫"}, {"a", "01"}})}) {
        const CategoryTable table(2026, words);
        ASSERT_EQ(table.rows().size(), categoryTableFor(2026).rows().size());
        for (std::size_t r = 0; r < table.rows().size(); ++r) {
            EXPECT_EQ(table.rows()[r].word, categoryTableFor(2026).rows()[r].word);
            EXPECT_EQ(table.rows()[r].replacement, categoryTableFor(2026).rows()[r].replacement);
            EXPECT_FALSE(table.rows()[r].taught);
        }
        EXPECT_EQ(table.signCaptions(), categoryTableFor(2026).signCaptions());
    }
}

// The tallies of an evening share one table; other words or another year get a table of their own.
TEST(TaughtTable, KeptForTheLastWordsAndYear)
{
    const TaughtWords poultry = taught({{"家禽", "牛.马.羊.鸡.狗.猪"}});
    const std::shared_ptr<const CategoryTable> first = categoryTableFor(2026, poultry);
    // Compares pointers, not contents: the same table object must be handed out again.
    EXPECT_EQ(categoryTableFor(2026, poultry), first);
    ASSERT_EQ(first->rows().size(), 89u);
    EXPECT_EQ(first->rows()[0].replacement,
        gbk(" 01 06 08 09 10 12 13 18 20 21 22 24 25 30 32 33 34 36 37 42 44 45 46 48 49 "));
    const std::shared_ptr<const CategoryTable> other = categoryTableFor(2024, poultry);
    EXPECT_NE(other, first);
    EXPECT_EQ(numbersText(other->rows()[0].numbers), Poultry2024);
    // The word is unchanged and just its meaning differs, which must still lead to a new table.
    const std::shared_ptr<const CategoryTable> more = categoryTableFor(2024, taught({{"家禽", "牛"}}));
    EXPECT_EQ(numbersText(more->rows()[0].numbers), "04 16 28 40");
    // A table handed out stays whole while others are built.
    EXPECT_EQ(numbersText(first->rows()[0].numbers), Poultry2026);
}

// Chosen to collide: 家禽 and 禽兽 overlap in 家禽兽 without either holding the other, 红肖 begins with a
// table word, 头单 and 合 stand inside table words, and 红 must be ignored as a table word.
TaughtWords sampleWords()
{
    return taught({{"家禽", "牛.马.羊.鸡.狗.猪"}, {"野兽", "鼠.虎.兔.龙.蛇.猴"}, {"红肖", "鼠.兔.马.鸡"},
        {"头单", "1.2"}, {"合", "金.49"}, {"禽兽", "01"}, {"前三", "01.02.03"}, {"红", "07"}});
}

TEST(TaughtTable, ExpansionEqualsTheOrderedPassesOnRandomText)
{
    const TaughtWords words = sampleWords();
    std::vector<Text> tokens;
    for (const CategoryRow& r : categoryTable())
        tokens.push_back(r.word);
    for (const TaughtWord& w : words)
        tokens.push_back(w.word);
    // Single characters let words arise across the joins, such as 家 followed by 禽, or 0 followed
    // by 头单.
    for (const char* extra : {"0", "1", "各", "元", "=", " ", "家", "禽", "兽", "野", "头", "肖"})
        tokens.push_back(gbk(extra));
    // A fixed seed with plain remainders gives the same texts on every platform, which the
    // standard distributions do not promise.
    std::mt19937 random(18);
    for (int year : {2024, 2026}) {
        const CategoryTable table(year, words);
        for (int round = 0; round < 2000; ++round) {
            Text text;
            const int length = static_cast<int>(random() % 20);
            for (int i = 0; i < length; ++i)
                text += tokens[random() % tokens.size()];
            ASSERT_EQ(expandCategories(text, table), literal::expandByPasses(text, year, words))
                << gbkToUtf8(text) << " " << year;
        }
    }
}

// In the 前三 case 01 gets 5 from the word and 1 from its own bet, hence 6. 红 keeps its 17 table
// numbers instead of the taught 07. 猫 counts nothing and raises no message either.
TEST(TaughtTally, CountsTaughtWordsInTheYearInForce)
{
    struct Case {
        const char* slip;
        int year;
        std::string expected;
    } cases[] = {
        {"家禽各20", 2024, each(Poultry2024, "20")},
        {"家禽各20", 2026, each(Poultry2026, "20")},
        {"前三各号5，01=1", 2024, "01=6 02=5 03=5"},
        {"红肖各1", 2024, each("02 05 08 11 14 17 20 23 26 29 32 35 38 41 44 47", "1")},
        {"红各1", 2024, each("01 02 07 08 12 13 18 19 23 24 29 30 34 35 40 45 46", "1")},
        // One word, one count per number, as for a table word: 合's 49 is not counted twice.
        {"合各2", 2024, each("02 03 10 11 24 25 32 33 40 41 49", "2")},
        {"猫各9", 2024, ""},
    };
    const TaughtWords words = sampleWords();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slip) + " " + std::to_string(c.year));
        test::ScriptedPrompter prompter;
        BetLedger ledger;
        showReports(
            prompter, TallyEngine().run(gbk(c.slip), gbk("号.数.码.买.下.压"), true, ledger, c.year, words));
        EXPECT_EQ(touched(ledger), c.expected);
        EXPECT_TRUE(prompter.messages.empty());
    }

    // The audit tells the bet as one each bet on the word's numbers.
    BetLedger ledger;
    TallyAudit audit;
    (void)TallyEngine().run(gbk("家禽各20"), gbk("号"), true, ledger, 2024, words, &audit);
    // The word stays one audit row: 24 numbers at 20 make 480, and the source shown is the text as
    // typed, not the expanded numbers.
    ASSERT_EQ(audit.rows.size(), 1u);
    EXPECT_EQ(audit.rows[0].kind, AuditKind::Each);
    EXPECT_EQ(audit.rows[0].count, 24);
    EXPECT_EQ(audit.rows[0].sum(), 480);
    EXPECT_EQ(gbkToUtf8(audit.sourceOf(audit.rows[0])), "家禽各20");
}

TEST(TaughtTally, TheTallyCommandTakesTheWordsFromItsInput)
{
    TallyInput input;
    input.slip = gbk("家禽各20 野兽各5");
    input.keywordText = gbk("号.数.码.买.下.压");
    input.zodiacYear = 2026;
    // Without taught words the same slip is still accepted, but no entry is touched.
    const Outcome<TallyResult> plain = tallySlip(input);
    ASSERT_TRUE(plain);
    EXPECT_EQ(touched(plain->ledger), "");

    input.taughtWords = taught({{"家禽", "牛.马.羊.鸡.狗.猪"}, {"野兽", "鼠.虎.兔.龙.蛇.猴"}});
    const Outcome<TallyResult> tallied = tallySlip(input);
    ASSERT_TRUE(tallied);
    // The two words split the 49 numbers between them, 25 for 家禽 and 24 for 野兽 in 2026, so no
    // number gets both amounts.
    EXPECT_EQ(tallied->ledger.total(), 25 * 20 + 24 * 5);
    EXPECT_EQ(touched(tallied->ledger).substr(0, 11), "01=20 02=5 ");
}

// With no taught word in the list, or none that counts, or none in the slip, every board, every
// message and every audit row is what the tally without taught words gives.
TEST(TaughtTally, WordsThatDoNotCountChangeNothing)
{
    // No piece contains 家, 禽, 前 or 三, so the words in the unused list cannot turn up in a slip. 各
    // is listed twice to be drawn more often.
    std::vector<Text> pieces;
    for (const char* p :
        {"各", "各", "元", "10", "5", "0", "-", "=", "01", "49", "，", " ", "\r\n", "龙", "马", "单", "小",
            "金", "1尾", "红单", "号", "各10，", "各5", "01=5", "(补)", "【老】", "猫", "子", "合"})
        pieces.push_back(gbk(p));
    const TaughtWords unused = taught({{"家禽", "牛.马.羊.鸡.狗.猪"}, {"前三", "01.02.03"}});
    // One word for each way of not counting: a table word, an unknown meaning, a half-width letter
    // and a mark character. Unlike the unused list, 红, 猫 and 各马 can appear in the slips.
    const TaughtWords notCounting = taught({{"红", "01"}, {"猫", "猫"}, {"合a", "01"}, {"各马", "02"}});
    std::mt19937 random(2026);
    for (int round = 0; round < 800; ++round) {
        Text slip;
        for (int i = 0, n = static_cast<int>(random() % 16); i < n; ++i)
            slip += pieces[random() % pieces.size()];
        const int year = round % 2 == 0 ? 2024 : 2026;
        // Periods of two and three together take both years through both filter settings every six
        // rounds.
        const bool filter = round % 3 != 0;
        BetLedger plain;
        TallyAudit plainAudit;
        // The baseline comes from the call that takes no word list, with a ledger and audit of its
        // own.
        const Reports plainReports = TallyEngine().run(slip, gbk("号"), filter, plain, year, &plainAudit);
        for (const TaughtWords& words : {TaughtWords{}, unused, notCounting}) {
            BetLedger ledger;
            TallyAudit audit;
            const Reports reports = TallyEngine().run(slip, gbk("号"), filter, ledger, year, words, &audit);
            ASSERT_EQ(ledger.entries(), plain.entries()) << gbkToUtf8(slip);
            ASSERT_EQ(reports.size(), plainReports.size()) << gbkToUtf8(slip);
            // Must stop the test on a mismatch, as the loop below indexes both audits with one
            // counter.
            ASSERT_EQ(audit.rows.size(), plainAudit.rows.size()) << gbkToUtf8(slip);
            for (std::size_t i = 0; i < audit.rows.size(); ++i) {
                const AuditRow& a = audit.rows[i];
                const AuditRow& b = plainAudit.rows[i];
                ASSERT_EQ(std::tie(a.begin, a.end, a.kind, a.amount, a.hasAmount, a.count, a.numbers),
                    std::tie(b.begin, b.end, b.kind, b.amount, b.hasAmount, b.count, b.numbers))
                    << gbkToUtf8(slip);
            }
        }
    }
}

// The engine with taught words against the literal passes with the taught words among the rows.
TEST(TaughtTally, EqualsTheLiteralPassesOnRandomSlips)
{
    const TaughtWords words = sampleWords();
    // Halves such as 头, 肖, 禽 and 兽 let taught words form across joins and overlap, as 家禽 followed
    // by 兽 does.
    std::vector<Text> pieces;
    for (const char* p : {"各", "各", "元", "10", "5", "0", "-", "=", "01", "49", "，", " ", "\r\n", "龙",
             "单", "红", "头", "合", "肖", "禽", "兽", "家禽", "野兽", "红肖", "头单", "前三", "各10，",
             "各5", "01=5", "(补)", "号"})
        pieces.push_back(gbk(p));
    std::mt19937 random(4);
    for (int round = 0; round < 1500; ++round) {
        Text slip;
        for (int i = 0, n = static_cast<int>(random() % 14); i < n; ++i)
            slip += pieces[random() % pieces.size()];
        const int year = round % 2 == 0 ? 2024 : 2026;
        test::ScriptedPrompter fastPrompter, literalPrompter;
        BetLedger fast, slow;
        // The engine returns its reports while the literal passes talk to a prompter directly, so
        // the reports are shown to a second prompter to make the two comparable.
        showReports(fastPrompter, TallyEngine().run(slip, gbk("号"), true, fast, year, words));
        literal::tallyByPasses(slip, gbk("号"), true, slow, literalPrompter, year, words);
        ASSERT_EQ(fast.entries(), slow.entries()) << gbkToUtf8(slip) << " " << year;
        // Messages are compared by number, not by wording.
        ASSERT_EQ(fastPrompter.messages.size(), literalPrompter.messages.size()) << gbkToUtf8(slip);
    }
}

} // namespace
} // namespace lorvane
