#include "platform/interaction.h"
#include "ui/clipboard.h"
#include "ui/dialog_prompter.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Voktolm"));

    lorvane::ui::DialogPrompter prompter;
    lorvane::ui::DialogInput input;
    lorvane::SystemClock clock;
    lorvane::ui::SystemClipboard clipboard;

    // The settings file lives beside the executable, wherever it was installed or unpacked.
    lorvane::ui::MainWindow window({prompter, input, clock, clipboard}, QCoreApplication::applicationDirPath());
    window.show();
    return QApplication::exec();
}
