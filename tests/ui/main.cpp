#include "ui/window_font.h"

#include <QApplication>

#include <gtest/gtest.h>

// One application object for the whole run; the window tests need no screen.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_WIN
    // On Windows the offscreen platform measures with the font files of one folder, and without
    // one every glyph is a box as wide as it is high: the system's fonts, as the window sees them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", qEnvironmentVariable("SystemRoot").toLocal8Bit() + "/Fonts");
#endif
    QApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The font the program sets for itself on Windows, so that every text is measured as it shows.
    QApplication::setFont(lorvane::ui::chineseWindowsFont(QApplication::font()));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
