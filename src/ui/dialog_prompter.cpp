#include "ui/dialog_prompter.h"

#include "ui/gbk_bridge.h"
#include "ui/window_notices.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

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

std::size_t DialogPrompter::choose(MessageIcon icon, const Text& title, const Text& text, const TextList& buttons,
    std::size_t defaultButton, std::size_t escapeButton)
{
    QMessageBox box(boxIcon(icon), fromGbk(title), multiLineFromGbk(text), QMessageBox::NoButton,
        QApplication::activeWindow());
    std::vector<QPushButton*> pushed;
    pushed.reserve(buttons.size());
    for (const Text& caption : buttons)
        pushed.push_back(box.addButton(fromGbk(caption), QMessageBox::ActionRole));
    if (defaultButton < pushed.size())
        box.setDefaultButton(pushed[defaultButton]);
    if (escapeButton < pushed.size())
        box.setEscapeButton(pushed[escapeButton]);
    box.exec();
    const auto clicked = std::find(pushed.begin(), pushed.end(), box.clickedButton());
    return clicked == pushed.end() ? escapeButton : static_cast<std::size_t>(clicked - pushed.begin());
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
    if (const std::optional<CharacterNotInGbk> stray = firstCharacterNotInGbk(answer)) {
        const QString codePoint = QStringLiteral("U+%1")
                                      .arg(static_cast<uint>(stray->codePoint), 4, 16, QLatin1Char('0'))
                                      .toUpper();
        showReport(m_prompter,
            Report(notices::TextNotInGbk, {toGbk(answer), integerToText(stray->position), toGbk(codePoint)}));
        return std::nullopt;
    }
    return toGbk(answer);
}

} // namespace lorvane::ui
