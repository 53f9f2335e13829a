#include "ui/window_font.h"

#include <QApplication>

#include <gtest/gtest.h>

// One application object for the whole run; the window tests need no screen.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The font the program sets for itself on Windows, so that every text is measured as it shows.
    QApplication::setFont(lorvane::ui::chineseWindowsFont(QApplication::font()));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
