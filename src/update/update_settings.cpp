#include "update/update_settings.h"

#include "text/gbk.h"

#include <algorithm>

namespace lorvane {

namespace {

const Text& sectionName()
{
    static const Text name = gbkText("升级");
    return name;
}

bool startsWithHttps(std::string_view text)
{
    constexpr std::string_view scheme = "https://";
    if (text.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i])
            return false;
    }
    return true;
}

} // namespace

Text updateServerSetting(const SettingsStore& settings)
{
    static const Text key = gbkText("服务器");
    return settings.readSetting(sectionName(), key);
}

Text updatePublicKeySetting(const SettingsStore& settings)
{
    static const Text key = gbkText("公钥");
    return settings.readSetting(sectionName(), key);
}

std::string usableServerBase(std::string_view setting)
{
    // Plain http, or an address the network layer would have to guess at, never reaches a server:
    // the update channel is either authenticated or not used.
    const bool printable
        = std::all_of(setting.begin(), setting.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (!printable || !startsWithHttps(setting))
        return {};
    std::string base(setting);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.size() <= std::string_view("https://").size())
        return {};
    return base;
}

std::string updateServerBase(const SettingsStore& settings)
{
    return usableServerBase(updateServerSetting(settings));
}

} // namespace lorvane
