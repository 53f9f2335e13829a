#include "ui/window_font.h"

#include <QStringList>

namespace lorvane::ui {

QFont chineseWindowsFont(QFont base)
{
    QStringList families{QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("宋体"),
        QStringLiteral("SimSun")};
    const QStringList own = base.families().isEmpty() ? QStringList{base.family()} : base.families();
    for (const QString& family : own) {
        if (!families.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    base.setFamilies(families);
    return base;
}

} // namespace lorvane::ui
