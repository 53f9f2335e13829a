#pragma once

// What the self-update tells the user.

#include "interaction/notice.h"

namespace lorvane::notices {

inline constexpr Notice NewVersionQuestion{MessageIcon::Question, "升级", "检测到新版本，是否更新？"};

inline constexpr Notice UpdateDownloadFailed{
    MessageIcon::Warning, "升级", "新版本没有下载完整，程序未更新。下次启动时会再次提示更新。"};

inline constexpr Notice UpdateNotAuthentic{
    MessageIcon::Error, "升级", "下载的新版本未通过完整性和发布者签名校验，已删除，程序未更新。"};

inline constexpr Notice UpdateKeyMissing{MessageIcon::Warning, "升级",
    "设置文件中没有有效的升级公钥（[升级] 公钥=），下载的新版本无法校验，已删除，程序未更新。"};

inline constexpr Notice NoUpdateServer{MessageIcon::Information, "升级",
    "没有设置升级服务器，无法检测更新。\r\n请在程序目录的设置文件 Voktolm.ini 的 [升级] 一节填写 服务器=https://…（由软件供应商提供）。"};

inline constexpr Notice UpdateNotInstalled{
    MessageIcon::Error, "升级", "新版本无法安装或启动，原程序已保留。"};

} // namespace lorvane::notices
