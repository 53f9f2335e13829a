// The window's font on Windows: the Chinese Windows faces first, and on a system without them the
// window's Chinese still written whole by the faces it has.

#include "ui/window_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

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

// A box's text sits in the box: measured on the drawn pixels, as a user sees it.
TEST(WindowFont, ABoxWritesItsTextInsideItself)
{
    QLineEdit box;
    box.setFont(ui::chineseWindowsFont(QApplication::font()));
    box.setFrame(false);
    box.setGeometry(0, 0, 72, 36);
    box.setText(QStringLiteral("40 统计"));
    QImage picture(box.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    box.render(&picture);
    int top = picture.height();
    int bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "nothing drawn";
    // Whole, and about the middle: not cut at the top as if placed for another font.
    EXPECT_GT(top, 2);
    EXPECT_LT(bottom, picture.height() - 3);
    EXPECT_NEAR((top + bottom) / 2.0, picture.height() / 2.0, 6);
}

} // namespace
} // namespace lorvane::test
