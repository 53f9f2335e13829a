#include "ui/clipboard.h"

#include "ui/gbk_bridge.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lorvane::ui {

SystemClipboard::~SystemClipboard()
{
    QObject::disconnect(m_watch);
}

Text SystemClipboard::text() const
{
    return toGbk(QGuiApplication::clipboard()->text());
}

void SystemClipboard::put(const Text& text)
{
    QGuiApplication::clipboard()->setText(fromGbk(text));
}

void SystemClipboard::watch(std::function<void()> changed)
{
    QObject::disconnect(m_watch);
    if (!changed)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The selection and the find buffer of X11 are other clipboards: only the one 复制 and Ctrl+C
    // fill counts.
    m_watch = QObject::connect(clipboard, &QClipboard::changed, clipboard,
        [changed = std::move(changed)](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                changed();
        });
}

} // namespace lorvane::ui
