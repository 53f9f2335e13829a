/*
 * Turns a customer's stored figures into the line of a draw, reads the rates and amounts a clerk
 * types, and lays out the results as text. JournaledBook::closeDraw calls drawLineFor for a
 * customer with figures, a carried balance or pending payments, and the layout functions later
 * take the stored DrawLine. Rates and money are whole hundredths throughout, so readFixedPoint and
 * fixedPointText are the two ends of one format. The statement is built in GBK with CR LF, the
 * lists in UTF-8 with LF. Nothing here keeps state between calls.
 */
#include "customers/draw_book.h"

#include "customers/book_store.h"
#include "customers/settlement.h"
#include "text/gbk.h"
#include "text/typed_number.h"

#include <cmath>
#include <cstdlib>

namespace lorvane {

namespace {

// `value` / `divisor` to the nearest whole number, a half away from zero.
std::int64_t roundedQuotient(std::int64_t value, std::int64_t divisor)
{
    // Division truncates toward zero and the remainder takes the sign of `value`, so the half is
    // tested on its magnitude: -250 / 100 gives -2 rest -50, and 2 × 50 >= 100 moves it on to -3.
    // `divisor` must be positive.
    const std::int64_t whole = value / divisor;
    const std::int64_t rest = value % divisor;
    if (2 * std::llabs(rest) >= divisor)
        return whole + (value < 0 ? -1 : 1);
    return whole;
}

// A number typed in ASCII or in the full-width forms, with at most `decimals` digits after its
// point, as a whole number of 10^-decimals; nothing otherwise.
std::optional<std::int64_t> readFixedPoint(std::string_view typed, int decimals)
{
    const std::optional<double> value = readDecimalNumber(typed);
    // With two decimals the limit of 1e13 becomes 1e15 hundredths, which fits the integer and
    // stays below 2^53, where a double still holds every whole number.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e13)
        return std::nullopt;
    // readDecimalNumber has checked the form (GBK): what follows the point are its decimals, in
    // ASCII or full-width digits, then blanks.
    std::size_t point = typed.find('.');
    std::size_t at = point == std::string_view::npos ? point : point + 1;
    if (point == std::string_view::npos) {
        // The full-width point is two bytes in GBK, so its decimals start two bytes on, not one.
        point = typed.find("\xA3\xAE");
        at = point == std::string_view::npos ? point : point + 2;
    }
    if (at != std::string_view::npos) {
        int digits = 0;
        while (at < typed.size()) {
            if (typed[at] >= '0' && typed[at] <= '9') {
                ++digits;
                ++at;
            } else if (at + 1 < typed.size() && typed[at] == '\xA3'
                && static_cast<unsigned char>(typed[at + 1]) >= 0xB0
                && static_cast<unsigned char>(typed[at + 1]) <= 0xB9) {
                ++digits;
                at += 2;
            } else {
                break;
            }
        }
        // Digits are counted as typed, trailing zeros included: "2.500" is refused at two decimals
        // although its value is 2.5.
        if (digits > decimals)
            return std::nullopt;
    }
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Rounded, not truncated: 1.15 × 100 comes out just under 115 in a double and would otherwise
    // lose a hundredth.
    return static_cast<std::int64_t>(std::llround(*value * scale));
}

Text fixedPointText(std::int64_t value, int decimals)
{
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign is kept apart because -50 / 100 is 0 and would lose it; this way -50 becomes
    // "-0.5".
    const bool negative = value < 0;
    // Negated as unsigned, since the lowest 64-bit value has no positive counterpart.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / static_cast<std::uint64_t>(scale));
    std::uint64_t fraction = magnitude % static_cast<std::uint64_t>(scale);
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // The zeros in front carry the place value: 305 leaves a fraction of 5, which must read
        // "05" to give "3.05" and not "3.5".
        digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        out += "." + digits;
    }
    return Text(out);
}

// Only the label is converted; `value` is appended as it stands and must already be GBK.
Text line(std::string_view label, const Text& value)
{
    return gbkText(label) + value + Text("\r\n");
}

std::string csvField(std::string text)
{
    // Only these characters could end a field or a row early, so other text goes out unquoted. A
    // quote inside is doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string dateText(const LocalTime& time)
{
    // Relies on formatTimestamp putting the date in its first ten bytes.
    return formatTimestamp(time).bytes().substr(0, 10);
}

} // namespace

// `number` indexes the amounts and must be from 1 to NumberCount, which closeDraw checks first.
// The draw id, position and journal entry stay 0 here for closeDraw to fill in.
DrawLine drawLineFor(const CustomerRecord& row, std::int32_t number, std::int32_t odds, std::int64_t rate,
    Cents previous, Cents payments)
{
    DrawLine line;
    line.customer = row.name;
    // Read as the settlement reads the customer's page: the stored amount on the winning number
    // and the stored total.
    const double stake = toInteger(row.amounts[static_cast<std::size_t>(number - 1)]);
    const double stakes = toInteger(row.total);
    const StakeSettlement settled = settleStakes(stake, stakes, odds);
    line.totalBet = static_cast<std::int64_t>(stakes);
    line.winningStake = static_cast<std::int64_t>(stake);
    line.payout = settled.payout;
    line.rebateRate = rate;
    // rate is in hundredths of a percent: the rebate in 分 is totalBet × rate / 100.
    line.rebate = roundedQuotient(line.totalBet * rate, 100);
    line.previous = previous;
    line.payments = payments;
    // net() reads the total, payout and rebate, so those must be set by now. A total of 333 at
    // rate 250 with no payout gives a rebate of 833 (832.5 rounded) and a net of 32467; with 1000
    // carried and 500 paid the balance is 32967.
    line.balance = previous + line.net() - payments;
    return line;
}

std::optional<std::int64_t> readRebateRate(std::string_view typed)
{
    const std::optional<std::int64_t> rate = readFixedPoint(typed, 2);
    // The upper bound is 100 percent in hundredths; both ends are accepted.
    if (!rate || *rate < 0 || *rate > 100 * 100)
        return std::nullopt;
    return rate;
}

Text rateText(std::int64_t rate)
{
    return fixedPointText(rate, 2);
}

Text centsText(Cents cents)
{
    return fixedPointText(cents, 2);
}

// Zero and negative amounts pass; a caller that does not want them has to test for that itself.
std::optional<Cents> readCents(std::string_view typed)
{
    return readFixedPoint(typed, 2);
}

Text nextDrawName(const std::optional<Text>& lastName, int year)
{
    if (!lastName || lastName->empty()) {
        return Text(std::to_string(year) + "-001");
    }
    std::string name = lastName->bytes();
    // Only the digits at the very end count, so in "2026-099" the dash shields the year.
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    if (start == name.size())
        return Text(name + "-001");
    // Counted on in place, the width kept: a carry past the first digit widens the number.
    std::size_t at = name.size();
    // A 9 turns to 0 and carries left, and the first other digit takes the carry and ends the
    // work: "099" goes to "090", "000", then "100".
    while (at > start) {
        --at;
        if (name[at] != '9') {
            ++name[at];
            return Text(name);
        }
        name[at] = '0';
    }
    // Reached only when every digit was a 9: "2026-999" is "2026-000" by now and becomes
    // "2026-1000".
    name.insert(start, "1");
    return Text(name);
}

Text statementText(const DrawRecord& draw, const DrawLine& l, const LocalTime& copied)
{
    Text text = gbkText("【 <") + l.customer + gbkText("> 对账单】\r\n");
    text += line("期号：", draw.name);
    text += line("开奖号码：", twoDigit(draw.number));
    // Stakes and payouts are whole amounts and go through integerToText; figures in 分 need
    // centsText, or they would show a hundredfold.
    text += line("下注合计：", integerToText(l.totalBet));
    text += line("中奖：",
        twoDigit(draw.number) + Text("=") + integerToText(l.winningStake) + gbkText("，赔率 ")
            + integerToText(draw.odds) + gbkText("，派彩 ") + integerToText(l.payout));
    text += line("回水：", rateText(l.rebateRate) + gbkText("% = ") + centsText(l.rebate));
    text += line("本期输赢：", centsText(l.net()));
    text += line("上期结余：", centsText(l.previous));
    text += line("收付款：", centsText(l.payments));
    text += gbkText("〖本期结余：") + centsText(l.balance) + gbkText("〗\r\n");
    text += gbkText("〖") + formatTimestamp(copied) + gbkText("〗\r\n");
    return text;
}

std::string drawListText(const std::vector<DrawSummary>& draws, bool csv)
{
    std::string out;
    const char separator = csv ? ',' : '\t';
    if (csv)
        out += "期号,日期,开奖号码,赔率,下注合计,庄家输赢\n";
    for (const DrawSummary& d : draws) {
        // The name is the one free text in the row, hence the only field that may need CSV
        // quoting.
        std::string name = gbkToUtf8(d.draw.name);
        out += (csv ? csvField(name) : name) + separator + dateText(d.draw.time) + separator
            + twoDigit(d.draw.number).bytes() + separator + std::to_string(d.draw.odds) + separator
            + std::to_string(d.totalBet) + separator + centsText(d.result).bytes() + "\n";
    }
    return out;
}

std::string drawLinesText(const DrawRecord& draw, const std::vector<DrawLine>& lines)
{
    std::string out = "期号 " + gbkToUtf8(draw.name) + "\t开奖号码 " + twoDigit(draw.number).bytes() + "\t赔率 "
        + std::to_string(draw.odds) + "\t" + formatTimestamp(draw.time).bytes() + "\n";
    out += "用户\t下注合计\t中奖\t回水\t本期输赢\t上期结余\t收付款\t本期结余\n";
    for (const DrawLine& l : lines) {
        // The fields must keep the order of the headings above.
        out += gbkToUtf8(l.customer) + "\t" + std::to_string(l.totalBet) + "\t" + std::to_string(l.payout) + "\t"
            + centsText(l.rebate).bytes() + "\t" + centsText(l.net()).bytes() + "\t" + centsText(l.previous).bytes()
            + "\t" + centsText(l.payments).bytes() + "\t" + centsText(l.balance).bytes() + "\n";
    }
    return out;
}

} // namespace lorvane
