#pragma once

#include "platform/clock.h"
#include "settings/settings_store.h"

#include <QObject>

namespace lorvane::ui {

// The settings in force, held once: loaded at start-up and replaced when a save succeeds. Every
// page counts, assesses and settles with these values, and none reads the settings file itself.
class SettingsModel : public QObject {
    Q_OBJECT

public:
    explicit SettingsModel(QObject* parent = nullptr);

    const SettingsValues& values() const { return m_values; }
    void replace(SettingsValues values);

    // The keywords and auto-clear count as the user leaves their boxes, saved or not.
    void setTypedTallyOptions(Text keywords, bool autoClear);

    // The taught words as the settings file holds them after teaching or forgetting one (see
    // SettingsStore::teachWord): they are written at once, so they are in force at once.
    void setTaughtWords(TaughtWords words);

    // The lunar year whose signs and elements count now.
    int zodiacYearInForce(const Clock& clock) const;

signals:
    void changed();

private:
    SettingsValues m_values;
};

} // namespace lorvane::ui
