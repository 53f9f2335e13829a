#include "support/fakes.h"
#include "tally/audit/tally_audit.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::gbk;

// A row as "kind lines amount count sum «text»", amount to sum only where they mean something,
// with the slip text in UTF-8.
std::string rowText(const TallyAudit& audit, const AuditRow& row)
{
    std::string out = gbkToUtf8(auditKindName(row.kind)) + ' ' + std::to_string(row.firstLine) + '-'
        + std::to_string(row.lastLine);
    if (row.kind != AuditKind::Bracket && row.kind != AuditKind::Ignored) {
        out += ' ' + (row.hasAmount ? std::to_string(row.amount) : std::string("?"));
        out += ' ' + std::to_string(row.count) + ' ' + std::to_string(row.sum());
    }
    return out + " «" + gbkToUtf8(audit.sourceOf(row)) + "»";
}

struct AuditCase {
    const char* slip;
    std::vector<std::string> rows;
    bool filter = true;
};

class AuditTest : public ::testing::TestWithParam<AuditCase> { };

TEST_P(AuditTest, ExplainsEachFigureByTheTextItCameFrom)
{
    const AuditCase& c = GetParam();
    test::ScriptedPrompter prompter;
    BetLedger ledger;
    TallyAudit audit;
    showReports(prompter, TallyEngine().run(
        gbk(c.slip), gbk("号.数.码.买.下.压"), c.filter, ledger, FixedZodiacYear, &audit));
    EXPECT_EQ(gbkToUtf8(audit.slip), c.slip);
    std::vector<std::string> rows;
    for (const AuditRow& row : audit.rows)
        rows.push_back(rowText(audit, row));
    EXPECT_EQ(rows, c.rows);
}

// Each counted row names the numbers it went on, so a category word that rode on a bet shows.
TEST(Audit, CountedRowsNameTheirNumbers)
{
    BetLedger ledger;
    TallyAudit audit;
    (void)TallyEngine().run(gbk("龙马各88，18=99发财 00=5 01各0，"), gbk("号"), true, ledger, FixedZodiacYear, &audit);
    std::vector<std::uint64_t> masks;
    for (const AuditRow& row : audit.rows)
        masks.push_back(row.numbers);
    const auto bits = [](std::initializer_list<int> numbers) {
        std::uint64_t mask = 0;
        for (int n : numbers)
            mask |= std::uint64_t{1} << (n - 1);
        return mask;
    };
    // 龙马 in 2024, the pair on 18, the pair on 00 (no number), the bad amount, the chat.
    ASSERT_EQ(audit.rows.size(), 5u);
    EXPECT_EQ(masks[0], bits({1, 13, 25, 37, 49, 11, 23, 35, 47}));
    EXPECT_EQ(masks[1], bits({18}));
    for (std::size_t i = 2; i < masks.size(); ++i)
        EXPECT_EQ(masks[i], 0u) << i;
}

const AuditCase kAuditCases[] = {
    // The amount of a bet written in words is the number at the start of the next line.
    {"01各五十\n02各5，", {"各 1-2 2 1 2 «01各五十\n02各5，»"}},
    // Full-width digits are no amount: the first number of the horse is.
    {"龙各８８\n马各８８元", {"各 1-2 11 5 55 «龙各８８\n马各８８元»"}},
    {"01各0，\n02各五十元\n03各5，",
        {"错 1-1 0 0 0 «01各0，»", "错 2-2 ? 0 0 «02各五十元»", "各 3-3 5 1 5 «03各5，»"}},
    {"谢谢老板\n龙马吧88", {"忽略 1-2 «谢谢老板\n龙马吧88»"}},
    {"龙马各88，18=99发财", {"各 1-1 88 9 792 «龙马各88，»", "对 1-1 99 1 99 «18=99»", "忽略 1-1 «发财»"}},
    // A row begins at its first number, not at the line break or the chat before it.
    {"01各5，\r\n谢谢\r\n02各6，", {"各 1-1 5 1 5 «01各5，»", "忽略 2-2 «谢谢»", "各 3-3 6 1 6 «02各6，»"}},
    {"02 01=5各10，", {"各 1-1 10 1 10 «02 01=5各10，»", "对 1-1 5 1 5 «01=5»"}},
    {"01 01各5，111各3，", {"各 1-1 5 2 10 «01 01各5，»", "各 1-1 3 1 3 «111各3，»"}},
    {"01各号100", {"各 1-1 100 1 100 «01各号100»"}},
    {"各88，50=5 01=99999999999",
        {"无号 1-1 88 0 0 «各88，»", "无号 1-1 5 0 0 «50=5»", "错 1-1 ? 0 0 «01=99999999999»"}},
    {"【备注龙】鼠各10", {"括号 1-1 «【备注龙】»", "各 1-1 10 4 40 «鼠各10»"}},
    // Unfiltered, the remark's 龙 is counted, and its first words are passed over.
    {"【备注龙】鼠各10", {"忽略 1-1 «备注»", "各 1-1 10 9 90 «龙】鼠各10»"}, false},
    // Nested remarks are cut at the first closing bracket; what is left is passed over.
    {"（a（b）c）01各5", {"括号 1-1 «（a（b）»", "忽略 1-1 «c»", "各 1-1 5 1 5 «01各5»"}},
    // A remark dropped in two rounds, the inner kind first, is one remark.
    {"(x【y】z)\n01各5，", {"括号 1-1 «(x【y】z)»", "各 2-2 5 1 5 «01各5，»"}},
    {"01各100元\n", {"各 1-1 100 1 100 «01各100元»"}},
    {"", {}},
    {"，。 \r\n", {}},
};

INSTANTIATE_TEST_SUITE_P(Slips, AuditTest, ::testing::ValuesIn(kAuditCases));

TEST(Audit, SummaryCountsBetsFaultsAndWhatWasLeftOut)
{
    test::ScriptedPrompter prompter;
    BetLedger ledger;
    TallyAudit audit;
    showReports(prompter, TallyEngine().run(
        gbk("龙马各88，18=99发财\n01各0，\n各5，(备注)"), gbk(""), true, ledger, FixedZodiacYear, &audit));
    EXPECT_EQ(gbkToUtf8(summaryText(summarise(audit))), "共 10 注，合计 891；错 1 处；未计入 2 处");
    EXPECT_EQ(ledger.total(), 891);
}

} // namespace
} // namespace lorvane
