#pragma once

// What the customer commands tell and ask the user.

#include "interaction/notice.h"

namespace lorvane::notices {

// The input dialog of the add and rename commands.
struct InputPrompt {
    std::string_view title;
    std::string_view prompt;
};

// A confirmation that names the customer: `before`, the name, then `after`.
struct NamedQuestion {
    MessageIcon icon;
    std::string_view title;
    std::string_view before;
    std::string_view after;
};

inline constexpr InputPrompt AddCustomerPrompt{"添加用户", "请输入需要添加的用户名称"};
inline constexpr InputPrompt RenameCustomerPrompt{"修改名称", "请输入当前用户新的名称"};

inline constexpr Notice DuplicateName{
    MessageIcon::Warning, "用户名称重复", "所输入的用户名称已经存在，请重新输入。"};

inline constexpr Notice RenameDone{MessageIcon::Information, "成功", "修改当前用户名称成功"};
inline constexpr Notice RenameFailed{MessageIcon::Error, "失败", "修改当前用户名称失败，请重试。"};

inline constexpr NamedQuestion ConfirmDelete{
    MessageIcon::Warning, "删除用户", "请确认是否删除用户【", "】？\r\n注意，删除后无法恢复数据！！！"};
inline constexpr Notice DeleteDone{MessageIcon::Information, "成功", "删除当前用户成功"};
inline constexpr Notice DeleteFailed{MessageIcon::Error, "失败", "删除当前用户失败，请重试。"};

inline constexpr NamedQuestion ConfirmClear{MessageIcon::Warning, "清除数据", "请确认是否清除用户【",
    "】的所有数据？\r\n注意，清除数据后无法恢复！！！"};
inline constexpr Notice ClearDone{MessageIcon::Information, "成功", "清除当前用户数据成功"};
inline constexpr Notice ClearFailed{MessageIcon::Error, "失败", "清除当前用户数据失败，请重试。"};

inline constexpr Notice ConfirmClearAll{MessageIcon::Warning, "清除全部用户数据",
    "请确认是否清除全部用户的所有数据？\r\n注意，清除数据后无法恢复！！！"};
inline constexpr Notice ClearAllDone{MessageIcon::Information, "成功", "清除全部用户的所有数据成功"};
inline constexpr Notice ClearAllFailed{MessageIcon::Error, "失败", "清除全部用户的所有数据失败，请重试。"};

inline constexpr Notice SaveFailed{MessageIcon::Warning, "保存失败", "保存用户数据失败，请重新进行操作。"};

inline constexpr Notice BadWinningNumber{MessageIcon::Error, "错误", "填写开奖号码错误，请重新填写。"};
inline constexpr Notice BadSettlementOdds{MessageIcon::Error, "错误", "填写结算赔率错误，请重新填写。"};
// %1: the text as typed.
inline constexpr Notice WinningNumberNotANumber{
    MessageIcon::Error, "错误", "“开奖号码”里的“%1”不是整数，请重新填写。"};
inline constexpr Notice SettlementOddsNotANumber{
    MessageIcon::Error, "错误", "“结算赔率”里的“%1”不是整数，请重新填写。"};

} // namespace lorvane::notices
