#pragma once

// What the board operations tell the user.

#include "interaction/notice.h"

namespace lorvane::notices {

inline constexpr Notice NothingToCopy{MessageIcon::Warning, "提示", "请先进行统计，再复制统计结果。"};

} // namespace lorvane::notices
