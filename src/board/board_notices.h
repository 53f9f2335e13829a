#pragma once

// What the board operations tell the user.

#include "interaction/notice.h"

namespace lorvane::notices {

inline constexpr Notice NothingToCopy{MessageIcon::Warning, "提示", "请先进行统计，再复制统计结果。"};

// %1: the amount as typed.
inline constexpr Notice AdjustAmountNotANumber{
    MessageIcon::Error, "错误", "“增加/减少金额”里的“%1”不是整数，请重新填写。"};
inline constexpr Notice BadAdjustAmount{
    MessageIcon::Error, "错误", "“增加/减少金额”里的“%1”超出范围。\r\n正确范围：-2147483648～2147483647"};

} // namespace lorvane::notices
