#pragma once

// The self-update's two settings, section "升级" of the settings file. Neither is written by the
// program: the bookmaker's supplier enters them, and with either one empty nothing is fetched or
// nothing is installed.

#include "settings/settings_store.h"
#include "text/text.h"

#include <string>
#include <string_view>

namespace lorvane {

// Key "服务器": the update server's base address.
Text updateServerSetting(const SettingsStore& settings);

// Key "公钥": the publisher's Ed25519 public key, 64 hex digits.
Text updatePublicKeySetting(const SettingsStore& settings);

// The base address to use: the setting when it is an "https://" address of plain printable ASCII
// with a host, without the trailing "/"; otherwise empty, and then the server is never reached.
std::string updateServerBase(const SettingsStore& settings);
std::string usableServerBase(std::string_view setting);

// The paths below the server's base address.
inline constexpr std::string_view UpdateInfoPath = "/soft/tlwinup.txt";
inline constexpr std::string_view UpdateExecutablePath = "/down/Voktolm.exe";
inline constexpr std::string_view UpdateSignaturePath = "/down/Voktolm.exe.sig";
inline constexpr std::string_view HelpPagePath = "/soft/Help_Tolm.html";

} // namespace lorvane
