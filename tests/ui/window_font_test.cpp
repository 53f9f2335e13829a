// The window's font on Windows: the Chinese Windows faces first, and on a system without them the
// window's Chinese still written whole by the faces it has.

#include "ui/window_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace lorvane::test {
namespace {

// Only installed faces are asked for: the Chinese Windows ones in their order, or else one that
// writes Chinese, then the system's own.
TEST(WindowFont, AsksForTheChineseWindowsFacesItHasThenKeepsTheSystemsOwn)
{
    QFont base = QApplication::font();
    base.setPointSize(11);
    const QFont font = ui::chineseWindowsFont(base);
    const QStringList families = font.families();
    const QStringList installed = QFontDatabase::families();
    QStringList expected;
    for (const QString& face : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
             QStringLiteral("宋体"), QStringLiteral("SimSun")})
        if (installed.contains(face, Qt::CaseInsensitive))
            expected << face;
    if (expected.isEmpty() && !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        ASSERT_FALSE(families.isEmpty());
        EXPECT_TRUE(
            QFontDatabase::writingSystems(families.front()).contains(QFontDatabase::SimplifiedChinese))
            << families.front().toStdString();
    }
    EXPECT_EQ(families.mid(0, expected.size()), expected);
    for (const QString& family : families)
        EXPECT_TRUE(installed.contains(family, Qt::CaseInsensitive)) << family.toStdString();
    if (installed.contains(base.family(), Qt::CaseInsensitive)) {
        EXPECT_TRUE(families.contains(base.family(), Qt::CaseInsensitive));
    }
    EXPECT_EQ(font.pointSize(), 11);
    // Asked again, nothing is repeated.
    EXPECT_EQ(ui::chineseWindowsFont(font).families(), families);
}

TEST(WindowFont, WritesTheWindowsChineseWithTheFacesAtHand)
{
    // Every glyph found: no letter falls to the empty box, whichever of the faces exists here.
    QTextLayout layout(QStringLiteral("报单统计 风险评估 用户中心 设置 升级 帮助 统计明细 复制 龙马各88"),
        ui::chineseWindowsFont(QApplication::font()));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
    }
    EXPECT_GE(glyphs, 30);
}

} // namespace
} // namespace lorvane::test
