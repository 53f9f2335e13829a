#pragma once

// What the settings file tells the user. In each notice "%1" is the file's path and "%2" the
// reason, one of the reasons below.

#include "interaction/notice.h"

#include <string_view>

namespace lorvane::notices {

// The file stays as it is, and the program runs on its built-in settings meanwhile.
inline constexpr Notice SettingsNotRead{MessageIcon::Warning, "设置文件",
    "无法读取设置文件“%1”：%2。\r\n本次使用默认设置运行，设置文件没有改动。"};
inline constexpr Notice SettingsNotCreated{
    MessageIcon::Warning, "设置文件", "无法创建设置文件“%1”：%2。\r\n本次使用默认设置运行。"};
// A file that was read but could not take the keys it lacked: the keys it holds stay in force.
inline constexpr Notice SettingsNotRepaired{MessageIcon::Warning, "设置文件",
    "无法在设置文件“%1”中补上缺少的设置：%2。\r\n缺少的设置本次使用默认值，设置文件没有改动。"};
inline constexpr Notice SettingsNotSaved{
    MessageIcon::Warning, "保存失败", "无法写入设置文件“%1”：%2。\r\n设置没有保存，设置文件没有改动。"};
// Only "%1": a file written by hand in UTF-8 takes the program's own encoding at its first change.
inline constexpr Notice SettingsStoredAsGbk{MessageIcon::Information, "设置文件",
    "设置文件“%1”原为 UTF-8 编码，已改用 GBK 编码保存，原有的设置都已保留。"};

// A word the tally could not count is not taught: "%1" is the line as given (词=含义), "%2" why.
inline constexpr Notice TaughtWordRefused{
    MessageIcon::Warning, "类别词", "“%1”没有加入类别词：%2。\r\n设置文件没有改动。"};

// The reasons "%2" names.
namespace settings_reasons {
inline constexpr std::string_view Missing = "文件不存在";
inline constexpr std::string_view Directory = "这个名称是一个文件夹，不是文件";
inline constexpr std::string_view NotAFile = "这个名称不是普通文件（而是管道、设备或套接字）";
inline constexpr std::string_view NoFolder = "文件所在的文件夹不存在";
inline constexpr std::string_view AccessDenied = "没有访问权限";
inline constexpr std::string_view DiskFull = "磁盘空间不足";
inline constexpr std::string_view ReadOnlyDisk = "磁盘是只读的";
// Followed by the system's own words.
inline constexpr std::string_view SystemError = "系统错误：";
// A name or value the file has no way to hold.
inline constexpr std::string_view NotWritable = "名称为空，或名称、内容中含有换行或无效的字符";
} // namespace settings_reasons

} // namespace lorvane::notices
