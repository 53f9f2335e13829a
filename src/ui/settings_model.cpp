#include "ui/settings_model.h"

#include "customers/settlement.h"
#include "risk/risk_desk.h"
#include "settings/zodiac_year.h"

namespace lorvane::ui {

namespace {

// Done, with what the file said on the way.
Status doneSaying(Reports reports)
{
    Status done{Done{}};
    for (Report& report : reports)
        done.report(std::move(report));
    return done;
}

} // namespace

SettingsModel::SettingsModel(std::string filePath, QObject* parent)
    : QObject(parent)
    , m_file(std::move(filePath))
{
    m_values.keywords = defaultKeywords();
}

Status SettingsModel::load()
{
    Outcome<SettingsValues> loaded = m_file.loadSettings();
    if (loaded)
        replace(std::move(*loaded));
    return doneSaying(std::move(loaded.reports()));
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

Status SettingsModel::saveSettings(
    bool filterBrackets, bool autoClear, const Text& keywords, const Text& zodiacYear)
{
    Status saved = m_file.saveSettings(filterBrackets, autoClear, keywords, zodiacYear);
    // A save that failed leaves in force what was in force: the file still says that.
    if (saved) {
        SettingsValues inForce = m_values;
        inForce.filterBrackets = filterBrackets;
        inForce.autoClear = autoClear;
        inForce.keywords = keywords;
        inForce.zodiacYear = validZodiacYearValue(zodiacYear);
        replace(std::move(inForce));
    }
    return saved;
}

Status SettingsModel::restoreDefaultKeywords()
{
    return m_file.restoreDefaultKeywords();
}

Status SettingsModel::teachWord(std::string_view word, std::string_view meaning)
{
    Outcome<TaughtWords> taught = m_file.teachWord(word, meaning);
    if (!taught)
        return Status::failed(std::move(taught.reports()));
    setTaughtWords(std::move(*taught));
    return doneSaying(std::move(taught.reports()));
}

Status SettingsModel::forgetWord(std::string_view word)
{
    Outcome<TaughtWords> left = m_file.forgetWord(word);
    if (!left)
        return Status::failed(std::move(left.reports()));
    setTaughtWords(std::move(*left));
    return doneSaying(std::move(left.reports()));
}

void SettingsModel::setTaughtWords(TaughtWords words)
{
    if (m_values.taughtWords == words)
        return;
    m_values.taughtWords = std::move(words);
    emit changed();
}

Status SettingsModel::saveRiskParameters(std::string_view odds, std::string_view rebate)
{
    RiskParameters working{m_values.odds, m_values.rebate};
    Status saved = lorvane::saveRiskParameters(m_file, working, odds, rebate);
    if (working.odds != m_values.odds || working.rebate != m_values.rebate) {
        SettingsValues inForce = m_values;
        inForce.odds = working.odds;
        inForce.rebate = working.rebate;
        replace(std::move(inForce));
    }
    return saved;
}

Status SettingsModel::setSettlementOdds(const Text& odds)
{
    Status checked = checkSettlementOdds(odds, m_file);
    // In force as typed, as the box shows them.
    if (checked && odds != m_values.settlementOdds) {
        SettingsValues inForce = m_values;
        inForce.settlementOdds = odds;
        replace(std::move(inForce));
    }
    return checked;
}

Status SettingsModel::setWatchClipboard(bool on)
{
    Status written = m_file.writeWatchClipboard(on);
    if (on != m_values.watchClipboard) {
        SettingsValues inForce = m_values;
        inForce.watchClipboard = on;
        replace(std::move(inForce));
    }
    return doneSaying(std::move(written.reports()));
}

int SettingsModel::zodiacYearInForce(const Clock& clock) const
{
    return lorvane::zodiacYearInForce(m_values.zodiacYear, clock);
}

} // namespace lorvane::ui
