#include "board/board_operations.h"

#include "board/board_notices.h"
#include "text/gbk.h"
#include "text/typed_number.h"

#include <cmath>
#include <limits>

namespace lorvane {

Status adjustSelected(
    BetLedger& ledger, const NumberSelection& selected, std::string_view amountText, bool upward)
{
    const std::optional<std::int64_t> typed = readWholeNumber(amountText);
    if (!typed)
        return Report(notices::AdjustAmountNotANumber, {Text(amountText)});
    // Entries are 32-bit amounts: a larger one would end up on the board as some other number.
    if (*typed < std::numeric_limits<std::int32_t>::min()
        || *typed > std::numeric_limits<std::int32_t>::max())
        return Report(notices::BadAdjustAmount, {Text(amountText)});
    // Negated as a double: the amount may be the smallest 32-bit value, whose negation has no
    // 32-bit form.
    const auto amount = static_cast<double>(*typed);
    for (int number = 1; number <= BetLedger::Size; ++number) {
        if (selected[static_cast<std::size_t>(number - 1)])
            ledger.addAmount(number, upward ? amount : -amount);
    }
    return Done{};
}

std::optional<Text> adjustmentNote(const NumberSelection& selected, std::string_view amountText, bool upward)
{
    const std::optional<std::int64_t> typed = readWholeNumber(amountText);
    if (!typed)
        return std::nullopt;
    static const Text added = gbkText("+增加 ");
    static const Text taken = gbkText("-减少 ");
    static const Text colon = gbkText("：");
    Text note = upward ? added : taken;
    note += integerToText(*typed);
    note += colon;
    bool first = true;
    for (int number = 1; number <= BetLedger::Size; ++number) {
        if (!selected[static_cast<std::size_t>(number - 1)])
            continue;
        if (!first)
            note += '.';
        first = false;
        note += static_cast<char>('0' + number / 10);
        note += static_cast<char>('0' + number % 10);
    }
    return note;
}

std::optional<LoweredTotals> loweredByHand(
    const BetLedger& before, const BetLedger& stored, const BetLedger& saved)
{
    LoweredTotals totals;
    bool lowered = false;
    for (int number = 1; number <= BetLedger::Size; ++number) {
        lowered = lowered || before.value(number) < stored.value(number);
        totals.stored += stored.value(number);
        totals.saved += saved.value(number);
    }
    if (!lowered)
        return std::nullopt;
    return totals;
}

void clearBoard(BetLedger& ledger)
{
    for (int number = 1; number <= BetLedger::Size; ++number)
        ledger.setEntry(number, Text());
}

Text totalCaption(const BetLedger& ledger)
{
    return integerToText(ledger.total());
}

bool hasTallyResult(std::string_view totalCaption)
{
    return std::fabs(toNumber(totalCaption)) > 1e-7;
}

Text resultText(const BetLedger& ledger, std::string_view totalCaption, std::string_view customerName,
    const LocalTime& time)
{
    static const Text titleOpen = gbkText("【 <");
    static const Text titleClose = gbkText("> 统计结果如下】");
    static const Text totalOpen = gbkText("〖合计：");
    static const Text stampOpen = gbkText("〖");
    static const Text lineClose = gbkText("〗");
    static const Text crLf("\r\n");

    Text text = titleOpen;
    text.append(customerName).append(titleClose).append(crLf);
    // Every number gets its line, empty or not, so the chat reader sees the whole board.
    for (int number = 1; number <= BetLedger::Size; ++number)
        text.append(twoDigit(number)).append("=").append(ledger.entry(number)).append(crLf);
    // The total is the caption as shown, not a fresh sum: the copy must say what the screen says.
    text.append(totalOpen).append(totalCaption).append(lineClose).append(crLf);
    text.append(stampOpen).append(formatTimestamp(time)).append(lineClose).append(crLf);
    return text;
}

} // namespace lorvane
