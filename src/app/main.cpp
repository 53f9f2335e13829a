#include "net/help_document.h"
#include "net/qt_update_network.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "ui/clipboard.h"
#include "ui/dialog_prompter.h"
#include "ui/main_window.h"
#include "ui/window_font.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <exception>
#include <memory>

namespace {

// Qt's own buttons (OK, Cancel, Yes, No) in Chinese, like every other word of the window. The
// translation is built into the executable, which on Windows is the one file handed out; a build
// made without it takes the system's, and without either the buttons stay English and the program
// works as well.
void loadChineseButtons(QApplication& app, QTranslator& translator)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (const QString& folder :
        {QStringLiteral(":/i18n"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            app.installTranslator(&translator);
            return;
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Voktolm"));
#ifdef Q_OS_WIN
    QApplication::setFont(lorvane::ui::chineseWindowsFont(QApplication::font()));
#endif
    QTranslator translator;
    loadChineseButtons(app, translator);

    lorvane::ui::DialogPrompter prompter;
    lorvane::ui::DialogInput input(prompter);
    lorvane::SystemClock clock;
    lorvane::ui::SystemClipboard clipboard;
    // The update channel and the starter outlive the window, which cancels its download as it goes.
    lorvane::net::QtUpdateNetwork updateNetwork;
    lorvane::SystemProcessStarter starter;

    std::unique_ptr<lorvane::ui::MainWindow> window;
    try {
        // Whatever keeps the window from being built (no memory, a broken installation) is said
        // in one box instead of ending the program silently.
        // The settings file lives beside the executable, wherever it was installed or unpacked.
        window = std::make_unique<lorvane::ui::MainWindow>(
            lorvane::ui::WindowServices{prompter, input, clock, clipboard, updateNetwork, starter,
                lorvane::net::currentProgramLocation().executableName},
            QCoreApplication::applicationDirPath());
        // A started update ends this program at once, with success.
        QObject::connect(window.get(), &lorvane::ui::MainWindow::endProgram, &app, &QCoreApplication::exit);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Voktolm"),
            QStringLiteral("程序无法启动：") + QString::fromLocal8Bit(e.what()));
        return 1;
    }
    window->show();
    return QApplication::exec();
}
