#include "ui/clipboard.h"

#include "ui/gbk_bridge.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lorvane::ui {

Text SystemClipboard::text() const
{
    return toGbk(QGuiApplication::clipboard()->text());
}

void SystemClipboard::setText(const Text& text)
{
    QGuiApplication::clipboard()->setText(fromGbk(text));
}

} // namespace lorvane::ui
