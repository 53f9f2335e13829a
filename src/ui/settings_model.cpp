#include "ui/settings_model.h"

#include "settings/zodiac_year.h"

namespace lorvane::ui {

SettingsModel::SettingsModel(QObject* parent)
    : QObject(parent)
{
    m_values.keywords = defaultKeywords();
}

void SettingsModel::replace(SettingsValues values)
{
    m_values = std::move(values);
    emit changed();
}

void SettingsModel::setTypedTallyOptions(Text keywords, bool autoClear)
{
    if (m_values.keywords == keywords && m_values.autoClear == autoClear)
        return;
    m_values.keywords = std::move(keywords);
    m_values.autoClear = autoClear;
    emit changed();
}

void SettingsModel::setTaughtWords(TaughtWords words)
{
    if (m_values.taughtWords == words)
        return;
    m_values.taughtWords = std::move(words);
    emit changed();
}

int SettingsModel::zodiacYearInForce(const Clock& clock) const
{
    return lorvane::zodiacYearInForce(m_values.zodiacYear, clock);
}

} // namespace lorvane::ui
