#include "ui/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace lorvane::ui {

QFont chineseWindowsFont(QFont base)
{
    // Only faces that are installed: a face that is not is still matched by the system to some
    // other font, whose measures then disagree with the letters drawn, and a line edit writes its
    // text above its box.
    const QStringList installed = QFontDatabase::families();
    const auto isInstalled
        = [&installed](const QString& face) { return installed.contains(face, Qt::CaseInsensitive); };
    QStringList families;
    for (const QString& face : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
             QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
        if (isInstalled(face))
            families << face;
    }
    // Without them, the first installed face that writes Chinese; Windows lists its faces for
    // vertical writing under names starting with "@".
    if (families.isEmpty()) {
        for (const QString& face : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
            if (!face.startsWith(QLatin1Char('@'))) {
                families << face;
                break;
            }
        }
    }
    const QStringList own = base.families().isEmpty() ? QStringList{base.family()} : base.families();
    for (const QString& family : own) {
        if (isInstalled(family) && !families.contains(family, Qt::CaseInsensitive))
            families << family;
    }
    if (!families.isEmpty())
        base.setFamilies(families);
    return base;
}

} // namespace lorvane::ui
