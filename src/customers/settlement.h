#pragma once

// The customer page: the settlement grid for one customer or for the whole book, the settlement
// against a winning number, and the checks of the two boxes under the grid.

#include "customers/book_store.h"
#include "interaction/outcome.h"
#include "text/text.h"
#include "text/text_grid.h"

#include <array>
#include <optional>
#include <string_view>

namespace lorvane {

class SettingsStore;

// The grid `C高级表格` as designed, 51 rows by 3 columns, addressed by designed row and column:
// row 0 the header ("号码", "金额", "结算"), row 1 the total row (shown bold), row n + 1 the
// number n. Column 0 of rows 2 ... 50 shows the ball picture of its number and no text; column 1
// holds amounts, column 2 settlement results.
class SettlementGrid : public TextGrid {
public:
    static constexpr int Rows = 51;
    static constexpr int Columns = 3;
    static constexpr int HeaderRow = 0;
    static constexpr int TotalRow = 1;
    static constexpr int PictureColumn = 0;
    static constexpr int AmountColumn = 1;
    static constexpr int SettlementColumn = 2;

    // The designed state: the three header texts, every other cell empty.
    SettlementGrid();

    static constexpr int rowOfNumber(int number) { return number + 1; }
    // The number whose ball picture column 0 of `row` shows; 0 for the header and total rows.
    static constexpr int pictureNumber(int row) { return row >= 2 && row < Rows ? row - 1 : 0; }
};

// What the customer page shows for one entry of `C列表框_用户`.
struct CustomerPageView {
    SettlementGrid grid;
    Text slip; // `C编辑框_单子内容`
    bool customerButtonsEnabled = false; // `C超级按钮_删除用户` and `C超级按钮_修改名称`
};

// A customer's page: the stored amount and total texts unchanged, the stored slip. Nothing when
// no row has that name or the book cannot be read.
std::optional<CustomerPageView> customerPage(BookStore& store, const Text& name);
// The page of the total entry: every number's sum over the book ("0" included) and the sum of
// the stored totals. Nothing when the book cannot be read.
std::optional<CustomerPageView> totalPage(BookStore& store);

// The two boxes under the grid, read as typed: a whole number each, the winning number 1 ... 49 and
// the odds above 0. A text that is no whole number is refused with a notice that names its box
// and repeats it; a number out of range with the box's own error.
Outcome<std::int32_t> readWinningNumber(std::string_view text);
Outcome<std::int32_t> readSettlementOdds(std::string_view text);

// What a settlement found, as numbers; applySettlement writes them out.
struct Settlement {
    int row = 0; // the winning number's row
    std::int64_t payout = 0; // what the bookmaker pays on it; below 0 he receives that much
    double balance = 0; // the stakes minus the payout, for the total row
};

// One settlement of a stake on the winning number and the stakes in all: the payout, and the
// stakes minus the payout. The grid's settlement and a closed draw's lines both come from here.
struct StakeSettlement {
    std::int64_t payout = 0;
    double balance = 0;
};
StakeSettlement settleStakes(double stake, double stakes, std::int32_t odds);

// Settles what the grid shows against the two box texts: the payout on the winning row, the
// stakes minus the payout on the total row, every other settlement cell emptied. Refused, with
// the reason for each box that is wrong, unless both read as above.
Outcome<Settlement> settle(
    const SettlementGrid& shown, std::string_view winningNumberText, std::string_view oddsText);
// Shows the settlement in column 2: the payout on the winning row, the balance on the total row,
// every other cell of the column emptied.
void applySettlement(SettlementGrid& grid, const Settlement& settlement);

// On every change of `C编辑框_开奖号码`: refused when readWinningNumber refuses. Nothing is stored.
Status checkWinningNumber(std::string_view text);
// On every change of `C编辑框_结算赔率`: valid odds are stored as typed (用户中心/结算赔率);
// otherwise refused, and nothing is stored. Valid odds the file cannot take are accepted with the
// file's reports (SettingsNotSaved).
Status checkSettlementOdds(std::string_view text, SettingsStore& settings);

} // namespace lorvane
