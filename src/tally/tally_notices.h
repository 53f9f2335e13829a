#pragma once

// What the tally tells the user.

#include "interaction/notice.h"

namespace lorvane::notices {

inline constexpr Notice BadAmount{MessageIcon::Error, "错误", "下注金额有错，请重新核对。"};
// The last 下注金额有错 of a tally, in the window: the audit shows where the faults lie.
inline constexpr Notice BadAmountOpenAudit{
    MessageIcon::Error, "错误", "下注金额有错，请重新核对。\r\n\r\n要打开统计明细查看出错的位置吗？"};
inline constexpr Notice NotSaved{
    MessageIcon::Information, "注意", "当前未选择任何用户，只进行统计而已，并未保存任何数据。"};

inline constexpr Notice EmptySlip{MessageIcon::Information, "注意", "单子是空的，没有统计。"};
// A slip in which the tally found no bet at all: nothing is stored, stamped or journaled, so that
// the clerk never takes a slip for counted that gave nothing.
inline constexpr Notice NothingCounted{MessageIcon::Information, "注意", "这张单子没有读到任何下注，没有统计。"};

// A slip the window knows was counted: by its stamp, or by the customer's book. %1 is the time
// it was counted (HH:MM:SS).
inline constexpr Notice CountedBefore{
    MessageIcon::Warning, "重复统计", "这张单子 %1 已经统计过，再统计会重复计算。"};
inline constexpr std::string_view CountOnlyTheRest = "只统计新增部分";
inline constexpr std::string_view CountAgain = "再统计一次";
inline constexpr std::string_view DoNotCount = "取消";

// A tally with doubts, held before anything is written. %1 is how many, %2 the first reason.
inline constexpr Notice SlipDoubted{MessageIcon::Warning, "可能读错", "这张单子有 %1 处可能读错：%2…"};
inline constexpr std::string_view CountAsRead = "计入";
inline constexpr std::string_view LookAtDoubts = "查看明细";
inline constexpr std::string_view DoNotCountDoubted = "不计入";
// Offered where a doubt has one plain reading: the slip box is rewritten and counted afresh.
inline constexpr std::string_view RewriteAsSuggested = "按建议改写";
inline constexpr Notice TeachWordPrompt{MessageIcon::Question, "教会新词",
    "“%1”代表哪些生肖、类别词或号码？用“.”隔开，例如：牛.马.羊.鸡.狗.猪"};
inline constexpr Notice UndoNeedsCustomer{
    MessageIcon::Information, "注意", "请先在用户列表中选择一个用户，再撤销这个用户的上次统计。"};

inline constexpr Notice TallyFailed{
    MessageIcon::Error, "错误", "这张单子无法统计（内存不足或内容异常），号码金额和单子都没有改动。"};

} // namespace lorvane::notices
