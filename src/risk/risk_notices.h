#pragma once

// What the risk page tells the user.

#include "interaction/notice.h"

namespace lorvane::notices {

inline constexpr Notice NoRiskData{MessageIcon::Error, "错误",
    "无任何数据，无法进行风险评估。\r\n请在【报单统计】进行统计后，再进行风险评估。"};
inline constexpr Notice BadOdds{MessageIcon::Error, "错误", "填写赔率错误，请重新填写。"};
inline constexpr Notice BadRebate{MessageIcon::Error, "错误", "填写回水错误，请重新填写。"};
// %1: the text as typed.
inline constexpr Notice OddsNotANumber{
    MessageIcon::Error, "错误", "“评估赔率”里的“%1”不是数字，请重新填写。"};
inline constexpr Notice RebateNotANumber{
    MessageIcon::Error, "错误", "“评估回水”里的“%1”不是数字，请重新填写。"};
inline constexpr Notice RiskParametersSaved{MessageIcon::Information, "成功", "保存成功"};
// A settings file that cannot be written must not be reported as saved.
inline constexpr Notice RiskParametersNotSaved{
    MessageIcon::Warning, "保存失败", "保存赔率回水失败，请重新进行操作。"};
// %1: the current upper bound.
inline constexpr Notice BadCustomKeep{MessageIcon::Error, "错误", "自定义吃码金额错误。\r\n正确范围：1～%1"};
// %1: the text as typed.
inline constexpr Notice CustomKeepNotANumber{
    MessageIcon::Error, "错误", "“自定义吃码”里的“%1”不是整数，请重新填写。"};

} // namespace lorvane::notices
