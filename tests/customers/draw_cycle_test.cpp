#include "customers/book_steps.h"
#include "customers/book_under_test.h"
#include "customers/customer_notices.h"
#include "customers/draw_book.h"
#include "customers/draw_commands.h"
#include "customers/draw_notices.h"
#include "customers/stored_change.h"
#include "support/book_saves.h"
#include "support/fakes.h"
#include "support/outcomes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace lorvane {
namespace {

using test::BookKind;
using test::BookPlace;
using test::gbk;
using test::succeeded;
using test::valueOf;

LocalTime at(int day, int hour, int minute = 0)
{
    return LocalTime{2026, 12, day, hour, minute, 0};
}

// The figures of a statement, as the bookmaker works them out by hand.
struct Expected {
    const char* customer;
    const char* totalBet;
    const char* winning; // the 中奖 line after its label
    const char* rebate;
    const char* net;
    const char* previous;
    const char* payments;
    const char* balance;
};

Text statementOf(const char* draw, const char* number, const Expected& e, const char* stamp)
{
    return gbk(std::string("【 <") + e.customer + "> 对账单】\r\n期号：" + draw + "\r\n开奖号码：" + number
        + "\r\n下注合计：" + e.totalBet + "\r\n中奖：" + e.winning + "\r\n回水：" + e.rebate + "\r\n本期输赢："
        + e.net + "\r\n上期结余：" + e.previous + "\r\n收付款：" + e.payments + "\r\n〖本期结余：" + e.balance
        + "〗\r\n〖" + stamp + "〗\r\n");
}

class DrawCycleTest : public testing::TestWithParam<BookKind> {
protected:
    void SetUp() override
    {
        if (!m_place.available())
            GTEST_SKIP() << test::NoTestServer;
        m_store = m_place.opened();
        ASSERT_TRUE(succeeded(store().insertCustomer(gbk("李四"))));
        ASSERT_TRUE(succeeded(store().insertCustomer(gbk("王五"))));
    }

    BookStore& store() { return *m_store; }

    void put(const char* name, std::initializer_list<std::pair<int, const char*>> amounts, const char* total,
        const char* slip, LocalTime time)
    {
        AmountTexts texts;
        for (const auto& [number, text] : amounts)
            texts[static_cast<std::size_t>(number - 1)] = Text(std::string_view(text));
        ASSERT_TRUE(succeeded(test::saveReplacing(
            store(), gbk(name), texts, Text(std::string_view(total)), gbk(slip), test::tallied(gbk(slip), time))));
    }

    Outcome<DrawRecord> close(const char* name, int number, int odds, LocalTime time,
        std::optional<std::int64_t> rate = std::nullopt, std::int64_t defaultRate = 1000)
    {
        return store().closeDraw(DrawRequest{gbk(name), number, odds, time, rate, defaultRate});
    }

    // The evening before: 王五 loses 200 in draw 2026-144 at the default 10% and pays 100 of it.
    // Then draw 2026-145's bets: 张三 wins, 李四 (his own 2.5%) loses, 王五 wins a little.
    void twoEvenings()
    {
        put("王五", {{5, "200"}}, "200", "05=200", at(17, 19));
        ASSERT_TRUE(succeeded(close("2026-144", 18, 40, at(17, 21))));
        ASSERT_TRUE(succeeded(store().recordPayment(gbk("王五"), 10000, at(18, 10))));
        ASSERT_TRUE(succeeded(store().setRebateRate(gbk("李四"), 250)));
        put("张三", {{18, "100"}, {3, "900"}}, "1000", "18=100\r\n03=900", at(18, 19));
        put("李四", {{1, "333"}}, "333", "01=333", at(18, 19, 5));
        put("王五", {{18, "10"}, {20, "40"}}, "50", "18=10 20=40", at(18, 19, 10));
    }

    BookPlace m_place{GetParam()};
    std::unique_ptr<BookStore> m_store;
};

TEST_P(DrawCycleTest, AClosedDrawStatesEveryFigureEmptiesTheBoardsAndItsUndoGivesThemBack)
{
    twoEvenings();
    const BookImage before = m_place.image();

    const DrawRecord draw = valueOf(close("2026-145", 18, 40, at(18, 21)));
    EXPECT_EQ(draw.name, gbk("2026-145"));

    // Every figure, worked out by hand: 张三 1000 bet, 100 on 18 at 40 pays 4000, 10% rebate 100;
    // 李四 333 at 2.5% is 8.325, to the nearest 分 8.33; 王五 carried 180 (200 less 20 rebate), paid
    // 100, and won 400 on 50 bet with 5 rebate.
    const Expected expected[] = {
        {"张三", "1000", "18=100，赔率 40，派彩 4000", "10% = 100", "-3100", "0", "0", "-3100"},
        {"李四", "333", "18=0，赔率 40，派彩 0", "2.5% = 8.33", "324.67", "0", "0", "324.67"},
        {"王五", "50", "18=10，赔率 40，派彩 400", "10% = 5", "-355", "180", "100", "-275"},
    };
    const std::vector<DrawLine> lines = valueOf(store().drawLines(draw.id, std::nullopt));
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].customer);
        EXPECT_EQ(lines[i].customer, gbk(expected[i].customer));
        EXPECT_EQ(statementText(draw, lines[i], at(18, 22, 30)),
            statementOf("2026-145", "18", expected[i], "2026/12/18 22:30:00"));
    }
    // The history: two draws, the bookmaker's result the sum of the lines after rebates.
    const std::vector<DrawSummary> history = valueOf(store().drawHistory());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].totalBet, 200);
    EXPECT_EQ(history[0].result, 18000);
    EXPECT_EQ(history[1].totalBet, 1383);
    EXPECT_EQ(history[1].result, -310000 + 32467 - 35500);
    EXPECT_EQ(drawListText(history, false),
        "2026-144\t2026/12/17\t18\t40\t200\t180\n2026-145\t2026/12/18\t18\t40\t1383\t-3130.33\n");
    EXPECT_EQ(drawListText(history, true), "期号,日期,开奖号码,赔率,下注合计,庄家输赢\n"
                                           "2026-144,2026/12/17,18,40,200,180\n"
                                           "2026-145,2026/12/18,18,40,1383,-3130.33\n");

    // The boards are empty for the next draw, each emptying journaled as a close.
    const BookImage after = m_place.image();
    for (const CustomerRecord& row : after.rows)
        EXPECT_TRUE(holdsNothing(row)) << gbkToUtf8(row.name);
    std::vector<JournalEntry> closes;
    for (const StoredEntry& stored : after.journal) {
        if (stored.entry.kind == JournalKind::Close && formatTimestamp(stored.entry.time) == "2026/12/18 21:00:00")
            closes.push_back(stored.entry);
    }
    ASSERT_EQ(closes.size(), 3u);
    EXPECT_EQ(closes[0].customer, gbk("张三"));
    EXPECT_EQ(closes[0].totalChange(), -1000);
    EXPECT_EQ(lines[0].entry, closes[0].id);
    // A close is taken back only with its draw: the customer's own undo finds nothing to take.
    EXPECT_FALSE(valueOf(store().lastUndoable(gbk("张三"))).has_value());

    const std::vector<Balance> balances = valueOf(store().balances());
    ASSERT_EQ(balances.size(), 3u);
    EXPECT_EQ(balances[0].balance, -310000);
    EXPECT_EQ(balances[1].balance, 32467);
    EXPECT_EQ(balances[2].balance, -27500);

    // The same draw again is refused and changes nothing.
    const Outcome<DrawRecord> again = close("2026-145", 7, 40, at(18, 21, 1));
    EXPECT_TRUE(again.has(notices::DrawNameUsed));
    EXPECT_EQ(m_place.image().accounts, after.accounts);
    EXPECT_EQ(m_place.image().journal, after.journal);

    // Only the last draw can be taken back: the later one carried its balances.
    EXPECT_TRUE(store().undoClose(gbk("2026-144"), at(18, 23)).has(notices::DrawNotLast));
    EXPECT_TRUE(store().undoClose(gbk("2026-999"), at(18, 23)).has(notices::NoSuchDraw));

    ASSERT_TRUE(succeeded(store().undoClose(gbk("2026-145"), at(18, 23))));
    const BookImage undone = m_place.image();
    EXPECT_EQ(undone.rows, before.rows);
    EXPECT_EQ(undone.accounts, before.accounts);
    ASSERT_EQ(valueOf(store().drawHistory()).size(), 1u);
    // 王五's payment waits for the next close again.
    EXPECT_EQ(valueOf(store().balances())[2].balance, 8000);
    // Each customer's own undo reaches the tally again.
    const std::optional<JournalEntry> undoable = valueOf(store().lastUndoable(gbk("李四")));
    ASSERT_TRUE(undoable.has_value());
    EXPECT_EQ(undoable->kind, JournalKind::Tally);

    // Closed again, the draw comes out the same.
    const DrawRecord reclosed = valueOf(close("2026-145", 18, 40, at(18, 23, 30)));
    std::vector<DrawLine> relines = valueOf(store().drawLines(reclosed.id, std::nullopt));
    ASSERT_EQ(relines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        relines[i].draw = lines[i].draw;
        relines[i].entry = lines[i].entry;
        EXPECT_EQ(relines[i], lines[i]);
    }
}

TEST_P(DrawCycleTest, PaymentsMoveTheBalanceAndAreUndoneUntilADrawTakesThem)
{
    twoEvenings();
    EXPECT_EQ(valueOf(store().balances())[2].balance, 8000);
    ASSERT_TRUE(succeeded(store().recordPayment(gbk("王五"), -5050, at(18, 11))));
    EXPECT_EQ(valueOf(store().balances())[2].balance, 13050);
    const Payment undone = valueOf(store().undoPayment(gbk("王五")));
    EXPECT_EQ(undone.amount, -5050);
    EXPECT_EQ(valueOf(store().balances())[2].balance, 8000);
    EXPECT_TRUE(store().recordPayment(gbk("赵六"), 100, at(18, 12)).has(notices::CustomerGoneNothingStored));

    ASSERT_TRUE(succeeded(close("2026-145", 18, 40, at(18, 21), 0)));
    // At a rate for everyone the rebate is that rate's: none.
    const std::vector<DrawLine> lines = valueOf(store().drawLines(std::nullopt, gbk("王五")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rebate, 0);
    EXPECT_EQ(lines[1].payments, 10000);
    EXPECT_EQ(lines[1].balance, 18000 - 35000 - 10000);
    // The payment is the draw's now.
    EXPECT_TRUE(store().undoPayment(gbk("王五")).has(notices::NothingToUndoPayment));

    // A rename takes the customer's account along.
    ASSERT_TRUE(succeeded(store().renameCustomer(gbk("王五"), gbk("王老五"))));
    EXPECT_EQ(valueOf(store().drawLines(std::nullopt, gbk("王老五"))).size(), 2u);
    EXPECT_EQ(valueOf(store().balances())[2].balance, -27000);
}

TEST_P(DrawCycleTest, TwoClerksClosingOneDrawCloseItOnce)
{
    twoEvenings();
    auto other = m_place.opened(5000);
    auto mine = m_place.opened(5000);
    std::atomic<int> done{0};
    std::atomic<int> refused{0};
    auto closing = [&](BookStore& book, int minute) {
        const Outcome<DrawRecord> closed
            = book.closeDraw(DrawRequest{gbk("2026-145"), 18, 40, at(18, 21, minute), std::nullopt, 1000});
        if (closed)
            ++done;
        else if (closed.has(notices::DrawNameUsed))
            ++refused;
    };
    std::thread first(closing, std::ref(*mine), 1);
    std::thread second(closing, std::ref(*other), 2);
    first.join();
    second.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(valueOf(store().drawHistory()).size(), 2u);
    EXPECT_EQ(valueOf(store().drawLines(std::nullopt, gbk("张三"))).size(), 1u);
}

TEST_P(DrawCycleTest, ACopyOfTheBookCarriesItsDraws)
{
    twoEvenings();
    ASSERT_TRUE(succeeded(close("2026-145", 18, 40, at(18, 21))));
    ASSERT_TRUE(succeeded(store().recordPayment(gbk("张三"), -3100 * 100, at(18, 22))));
    const BookImage image = m_place.image();
    EXPECT_EQ(image.accounts.draws.size(), 2u);
    EXPECT_EQ(image.accounts.lines.size(), 4u);
    EXPECT_EQ(image.accounts.payments.size(), 2u);
    EXPECT_EQ(image.accounts.rates.size(), 1u);

    BookPlace copy(GetParam());
    auto target = copy.opened();
    ASSERT_TRUE(succeeded(target->writeImage(image, true)));
    EXPECT_EQ(copy.image().accounts, image.accounts);
    // The copy goes on where the book left off: the next draw and payment get new ids.
    ASSERT_TRUE(succeeded(target->recordPayment(gbk("张三"), 100, at(18, 23))));
    ASSERT_TRUE(succeeded(target->closeDraw(DrawRequest{gbk("2026-146"), 1, 40, at(19, 21), std::nullopt, 0})));
    const AccountsImage grown = copy.image().accounts;
    EXPECT_GT(grown.draws.back().id, image.accounts.draws.back().id);
    EXPECT_GT(grown.payments.back().id, image.accounts.payments.back().id);
    // A book holding draws is no empty book to copy into.
    EXPECT_TRUE(target->writeImage(image, true).has(notices::BookHoldsFigures));
}

// Names a statement could take for its own syntax or mangle: quotes, a backslash, braces, a comma,
// the word NULL, blanks, and GBK whose second bytes are '\' and '@'.
std::vector<Text> awkwardNames()
{
    return {Text("NULL"), Text("{1,2}"), Text("\"quoted\""), Text("back\\slash"), Text("o'hara, jr"),
        Text(std::string_view("\x95\x5C\x81\x40", 4)), Text(" "), gbk("张三 ")};
}

// A book of `customers` rows in row order: the awkward names spread over it, three rows in four
// holding figures (seeded) with their opening entries, the rest empty.
BookImage bookOf(std::size_t customers, unsigned seed)
{
    std::mt19937 random(seed);
    const std::vector<Text> awkward = awkwardNames();
    BookImage image;
    for (std::size_t i = 0; i < customers; ++i) {
        CustomerRecord row;
        row.name = i % (customers / awkward.size()) == 0 && i / (customers / awkward.size()) < awkward.size()
            ? awkward[i / (customers / awkward.size())]
            : gbk("客户") + integerToText(static_cast<std::int64_t>(i));
        if (random() % 4 != 0) {
            std::int64_t total = 0;
            for (int k = 0; k < 3; ++k) {
                const std::int64_t amount = random() % 500 + 1;
                row.amounts[random() % NumberCount] = integerToText(amount);
            }
            for (const Text& amount : row.amounts)
                total += amount.empty() ? 0 : std::stoll(amount.bytes());
            row.total = integerToText(total);
            row.slip = Text(std::string_view("\"07=5\\\r\n")) + gbk("龙各") + integerToText(total);
            JournalEntry opening = entryFor(JournalKind::Opening, at(19, 12), CustomerRecord{}, row, row.slip);
            opening.id = static_cast<std::int64_t>(image.journal.size()) + 1;
            image.journal.push_back(StoredEntry{std::move(opening), encodeReplaced(CustomerRecord{}, row)});
        }
        image.rows.push_back(std::move(row));
    }
    return image;
}

// A close hands the database its lines and entries a batch at a time: over a book of more than two
// batches, each line is the customer's own figures and points at the customer's own entry, the
// entries follow the row order, and the undo gives every board back byte for byte.
TEST_P(DrawCycleTest, AManyBatchCloseLinksEachLineToItsCustomersEntry)
{
    const std::size_t customers = 3 * CloseBatch + 7;
    m_place.replace(bookOf(customers, 30));
    const std::vector<Text> awkward = awkwardNames();
    // An empty board with a payment gets a line without an entry; an empty board with nothing gets
    // no line; a customer's own rate goes with an awkward name.
    const Text paying = gbk("客户") + integerToText(static_cast<std::int64_t>(CloseBatch));
    ASSERT_TRUE(succeeded(store().clearCustomer(paying, at(20, 9))));
    ASSERT_TRUE(succeeded(store().recordPayment(paying, 12345, at(20, 10))));
    ASSERT_TRUE(succeeded(store().recordPayment(awkward[3], -500, at(20, 10))));
    ASSERT_TRUE(succeeded(store().setRebateRate(awkward[4], 175)));
    const BookImage before = m_place.image();

    const DrawRecord draw = valueOf(close("2026-200", 7, 45, at(20, 21), std::nullopt, 250));
    const BookImage after = m_place.image();
    std::vector<const StoredEntry*> closes;
    for (const StoredEntry& stored : after.journal) {
        if (stored.entry.kind == JournalKind::Close)
            closes.push_back(&stored);
    }
    const std::vector<DrawLine> lines = valueOf(store().drawLines(draw.id, std::nullopt));

    std::size_t line = 0;
    std::size_t entry = 0;
    for (const CustomerRecord& row : before.rows) {
        const Cents paid = row.name == paying ? 12345 : row.name == awkward[3] ? -500 : 0;
        if (holdsNothing(row) && paid == 0)
            continue;
        SCOPED_TRACE(gbkToUtf8(row.name));
        ASSERT_LT(line, lines.size());
        DrawLine expected = drawLineFor(row, 7, 45, row.name == awkward[4] ? 175 : 250, 0, paid);
        expected.draw = draw.id;
        expected.position = static_cast<std::int64_t>(line + 1);
        if (!holdsNothing(row)) {
            ASSERT_LT(entry, closes.size());
            const StoredEntry& stored = *closes[entry++];
            EXPECT_EQ(stored.entry.customer, row.name);
            EXPECT_EQ(stored.entry.deltas, changesBetween(row.amounts, AmountTexts{}));
            EXPECT_EQ(stored.replaced, encodeReplaced(row, CustomerRecord{}));
            expected.entry = stored.entry.id;
        }
        EXPECT_EQ(lines[line++], expected);
    }
    EXPECT_EQ(line, lines.size());
    EXPECT_EQ(entry, closes.size());
    // Two whole batches and part of a third.
    EXPECT_GT(lines.size(), 2 * CloseBatch);
    EXPECT_NE(lines.size() % CloseBatch, 0u);
    for (const CustomerRecord& row : after.rows)
        EXPECT_TRUE(holdsNothing(row)) << gbkToUtf8(row.name);

    ASSERT_TRUE(succeeded(store().undoClose(gbk("2026-200"), at(20, 22))));
    const BookImage undone = m_place.image();
    EXPECT_EQ(undone.rows, before.rows);
    EXPECT_EQ(undone.accounts, before.accounts);
}

// The book without its entries' tokens, which each save makes afresh.
BookImage withoutTokens(BookImage image)
{
    for (StoredEntry& stored : image.journal)
        stored.entry.token.clear();
    return image;
}

// A rename and a close at the same moment, each from its own connection, and in some rounds a
// payment from the renamed customer from a third: they take their locks in one order, so none is
// refused as busy (a deadlock), and the book ends as if they had run one after the other. Seeded
// rounds, checked against a second book given the same steps one after the other, in the order
// the race took (the rename and the close leave the same book in either order; the book shows
// where the payment fell).
TEST_P(DrawCycleTest, ARenameMeetingACloseWaitsAndBothAreKept)
{
    const BookImage start = bookOf(40, 31);
    m_place.replace(start);
    BookPlace reference(GetParam());
    reference.replace(start);
    auto serial = reference.opened();
    auto renaming = m_place.opened(10000);
    auto closing = m_place.opened(10000);
    auto paying = m_place.opened(10000);
    std::mt19937 random(32);
    for (int round = 1; round <= 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const TextList names = valueOf(store().listNames());
        for (int k = 0; k < 4; ++k) {
            const Text& name = names[random() % names.size()];
            AmountTexts amounts;
            const Text amount = integerToText(random() % 300 + 1);
            amounts[random() % NumberCount] = amount;
            const Text slip = Text("01=") + amount;
            for (BookStore* book : {&store(), serial.get()}) {
                ASSERT_TRUE(succeeded(
                    test::saveReplacing(*book, name, amounts, amount, slip, test::tallied(slip, at(21, 19, k)))));
            }
        }
        const Text renamed = names[random() % names.size()];
        const Text newName = gbk("改名") + integerToText(round);
        const DrawRequest request{gbk("2027-") + integerToText(round),
            static_cast<std::int32_t>(random() % NumberCount) + 1, 40, at(21, 21, round), std::nullopt, 1000};
        const bool pays = random() % 2 == 0;
        const Cents amount = 100 * (round + 1);

        const std::chrono::microseconds delays[] = {std::chrono::microseconds(random() % 3000),
            std::chrono::microseconds(random() % 3000), std::chrono::microseconds(random() % 3000)};
        std::atomic<bool> go{false};
        Status renameDone = Done{};
        Outcome<DrawRecord> closeDone = DrawRecord{};
        Outcome<Payment> paid = Payment{};
        const auto racing = [&](int which, auto step) {
            return std::thread([&, which, step] {
                while (!go.load()) { }
                std::this_thread::sleep_for(delays[which]);
                step();
            });
        };
        std::thread renamer = racing(0, [&] { renameDone = renaming->renameCustomer(renamed, newName); });
        std::thread closer = racing(1, [&] { closeDone = closing->closeDraw(request); });
        std::thread payer = racing(2, [&] {
            if (pays)
                paid = paying->recordPayment(renamed, amount, at(21, 20));
        });
        go = true;
        renamer.join();
        closer.join();
        payer.join();
        ASSERT_TRUE(succeeded(renameDone));
        ASSERT_TRUE(succeeded(closeDone));
        // A payment that came after the rename finds nobody of the old name, and stores nothing.
        const bool payStored = pays && paid.ok();
        ASSERT_TRUE(!pays || payStored || paid.has(notices::CustomerGoneNothingStored)) << test::reportTexts(paid);
        const BookImage raced = withoutTokens(valueOf(store().readImage()));

        bool payFirst = false;
        for (const Payment& payment : raced.accounts.payments) {
            if (payStored && payment.id == paid->id)
                payFirst = payment.draw != 0;
        }
        // Stored, the payment came before the rename; taken by the draw, before the close too.
        if (payStored && payFirst) {
            ASSERT_TRUE(succeeded(serial->recordPayment(renamed, amount, at(21, 20))));
        }
        ASSERT_TRUE(succeeded(serial->closeDraw(request)));
        if (payStored && !payFirst) {
            ASSERT_TRUE(succeeded(serial->recordPayment(renamed, amount, at(21, 20))));
        }
        ASSERT_TRUE(succeeded(serial->renameCustomer(renamed, newName)));
        const BookImage expected = withoutTokens(valueOf(serial->readImage()));
        ASSERT_EQ(raced.rows, expected.rows);
        ASSERT_EQ(raced.journal, expected.journal);
        ASSERT_EQ(raced.accounts, expected.accounts);
    }
}

TEST(DrawFigures, RatesAmountsAndNamesReadAndPrintAsTheClerkTypesThem)
{
    EXPECT_EQ(readRebateRate("10"), 1000);
    EXPECT_EQ(readRebateRate("2.5"), 250);
    EXPECT_EQ(readRebateRate("0.25"), 25);
    EXPECT_EQ(readRebateRate(gbk("１０．５")), 1050);
    EXPECT_FALSE(readRebateRate("0.125"));
    EXPECT_FALSE(readRebateRate("-1"));
    EXPECT_FALSE(readRebateRate("101"));
    EXPECT_FALSE(readRebateRate("10%"));
    EXPECT_EQ(readCents("-50.5"), -5050);
    EXPECT_EQ(readCents("200"), 20000);
    EXPECT_FALSE(readCents("1.001"));
    EXPECT_EQ(centsText(-5), "-0.05");
    EXPECT_EQ(centsText(123450), "1234.5");
    EXPECT_EQ(centsText(0), "0");
    EXPECT_EQ(rateText(250), "2.5");
    EXPECT_EQ(nextDrawName(Text("2026-145"), 2026), "2026-146");
    EXPECT_EQ(nextDrawName(Text("2026-099"), 2026), "2026-100");
    EXPECT_EQ(nextDrawName(Text("999"), 2026), "1000");
    EXPECT_EQ(nextDrawName(std::nullopt, 2026), "2026-001");
    EXPECT_EQ(nextDrawName(gbk("第一期"), 2026), gbk("第一期-001"));
}

TEST(DrawFigures, TheLineSettlesAsTheSettlementDoes)
{
    // A negative rebate of a negative total rounds away from zero too; the stake reads as the
    // settlement reads a stored text (leading digits).
    CustomerRecord row;
    row.name = gbk("甲");
    row.amounts[6] = Text("12abc");
    row.total = Text("-3");
    const DrawLine line = drawLineFor(row, 7, 40, 50, 0, 0);
    EXPECT_EQ(line.winningStake, 12);
    EXPECT_EQ(line.payout, 480);
    EXPECT_EQ(line.result(), -483);
    EXPECT_EQ(line.rebate, -2); // -3 × 0.5% = -0.015, to -0.02
    EXPECT_EQ(line.balance, -48300 + 2);
}

INSTANTIATE_TEST_SUITE_P(BothBooks, DrawCycleTest, test::BothBooks, test::bookKindName);

} // namespace
} // namespace lorvane
