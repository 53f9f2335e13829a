#pragma once

// What the draw cycle tells the user.

#include "interaction/notice.h"

namespace lorvane::notices {

// %1 the draw's name.
inline constexpr Notice DrawNameUsed{
    MessageIcon::Warning, "结账", "期号【%1】已经结过账，没有再次结账，用户数据没有改动。"};
inline constexpr Notice DrawNameEmpty{MessageIcon::Warning, "结账", "请填写期号。"};
inline constexpr Notice NoSuchDraw{MessageIcon::Warning, "账目", "没有期号【%1】的账目。"};
// %1 the draw asked for, %2 the last draw.
inline constexpr Notice DrawNotLast{MessageIcon::Warning, "撤销结账",
    "只能撤销最后一期的结账：期号【%1】之后还结过【%2】，请先撤销【%2】。用户数据没有改动。"};
// %1 the rate as typed.
inline constexpr Notice BadRebateRate{
    MessageIcon::Error, "错误", "回水“%1”不是 0 到 100 之间的数（最多两位小数），请重新填写。"};
// %1 the amount as typed.
inline constexpr Notice BadPaymentAmount{
    MessageIcon::Error, "错误", "金额“%1”不是不为 0 的数（最多两位小数），请重新填写。"};
// %1 the customer, %2 the draw.
inline constexpr Notice NoDrawLine{MessageIcon::Information, "对账单", "用户【%1】在期号【%2】没有账目。"};
inline constexpr Notice NoDraws{MessageIcon::Information, "账目", "还没有结过账。"};
// %1 the customer.
inline constexpr Notice NothingToUndoPayment{MessageIcon::Information, "收付款",
    "用户【%1】没有可以撤销的收付款（已经结账的收付款，要先撤销那一期的结账）。"};

// Asked with OK and Cancel. %1 the draw, %2 the winning number, %3 the odds, %4 how many customers.
inline constexpr Notice ConfirmClose{MessageIcon::Warning, "结账",
    "请确认结账：期号【%1】，开奖号码 %2，赔率 %3，共 %4 位用户。\r\n结账后全部用户的号码金额清空，准备下一期；可以用“撤销结账”恢复。"};
inline constexpr Notice CloseDone{MessageIcon::Information, "成功", "期号【%1】结账成功。"};
// %1 the draw.
inline constexpr Notice ConfirmUndoClose{MessageIcon::Warning, "撤销结账",
    "请确认是否撤销期号【%1】的结账？\r\n撤销后这一期的账目删除，全部用户的号码金额恢复到结账之前。"};

} // namespace lorvane::notices
