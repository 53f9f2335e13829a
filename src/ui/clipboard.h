#pragma once

#include "platform/clipboard.h"

#include <QMetaObject>

namespace lorvane::ui {

// The application's clipboard (QGuiApplication::clipboard()), in GBK. Qt tells of every change,
// on X11 and on Windows alike, through QClipboard::dataChanged.
class SystemClipboard : public Clipboard {
public:
    SystemClipboard() = default;
    SystemClipboard(const SystemClipboard&) = delete;
    SystemClipboard& operator=(const SystemClipboard&) = delete;
    ~SystemClipboard() override;

    Text text() const override;
    void watch(std::function<void()> changed) override;

protected:
    void put(const Text& text) override;

private:
    QMetaObject::Connection m_watch;
};

} // namespace lorvane::ui
