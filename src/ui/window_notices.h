#pragma once

// What the window asks between the steps of a command: the questions that decide whether, and
// for whom, the book is written.

#include "interaction/notice.h"

#include <string_view>

namespace lorvane::notices {

// %1: the customer; %2: what the row holds in all; %3: what it holds after the save; %4: the
// difference.
inline constexpr Notice SaveLowersStored{
    MessageIcon::Warning, "确认保存", "【%1】已存 %2，这次保存后是 %3，少了 %4。"};
inline constexpr std::string_view SaveAnyway = "仍然保存";
inline constexpr std::string_view DoNotSave = "取消";

// %1: the customer whose slip it is. The captions: count it for them, take it along to the entry
// clicked, or drop it.
inline constexpr Notice SlipNotCounted{
    MessageIcon::Question, "单子还没有统计", "单子框里的单子还没有统计。\r\n要怎么处理这张单子？"};
inline constexpr std::string_view CountForOld = "统计给【%1】";
inline constexpr std::string_view TakeToNew = "带到【%1】";
inline constexpr std::string_view DropSlip = "放弃这张单子";

// 全清 pressed by its key while the slip box holds a slip not yet counted: a key is pressed by
// accident more easily than a button is clicked.
inline constexpr Notice ClearWithSlipWaiting{MessageIcon::Question, "全清",
    "单子框里的单子还没有统计。\r\n仍然清空所有号码的金额吗？（单子留在框里）"};

// %1: how many slips wait. A slip copied while that many wait is not taken.
inline constexpr Notice SlipsWaitingFull{MessageIcon::Warning, "待统计", "已有 %1 张单子等着统计，刚复制的单子没有收进来。"};

// %1: the text as typed ("?" where a character has no GBK form); %2: the first such character's
// place, counted from 1; %3: its code point ("U+1F436").
inline constexpr Notice TextNotInGbk{MessageIcon::Warning, "无法保存",
    "“%1”里的第 %2 个字（%3）在 GBK 编码里没有，无法保存，什么都没有改动。\r\n请换一个字再输入。"};

} // namespace lorvane::notices
