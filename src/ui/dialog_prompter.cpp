#include "ui/dialog_prompter.h"

#include "ui/gbk_bridge.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace lorvane::ui {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

MessageAnswer answerOf(int button, MessageButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // Closing the box with Escape or the frame's close button declines.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    }
}

} // namespace

MessageAnswer DialogPrompter::message(
    MessageIcon icon, const Text& title, const Text& text, MessageButtons buttons)
{
    QMessageBox box(boxIcon(icon), fromGbk(title), multiLineFromGbk(text), boxButtons(buttons),
        QApplication::activeWindow());
    return answerOf(box.exec(), buttons);
}

} // namespace lorvane::ui

namespace lorvane::ui {

std::optional<Text> DialogInput::askText(const Text& title, const Text& prompt, const Text& initial)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), fromGbk(title),
        multiLineFromGbk(prompt), QLineEdit::Normal, fromGbk(initial), &accepted);
    if (!accepted)
        return std::nullopt;
    return toGbk(answer);
}

} // namespace lorvane::ui
