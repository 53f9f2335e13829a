/*
 * Turns the program's GBK questions into modal Qt dialogs and their results back into the
 * program's own answers. Message boxes map the icon and button enums to Qt's and back; a box with
 * free captions answers with the index of the caption clicked. Typed text is checked as UTF-16
 * before it is converted, and a refusal is reported through the prompter held by the input dialog.
 */
#include "ui/dialog_prompter.h"

#include "customers/customer_name.h"
#include "text/gbk.h"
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
    // The box is parented to the active window; with none active the parent is null and the box
    // stands on its own.
    QMessageBox box(boxIcon(icon), fromGbk(title), multiLineFromGbk(text), boxButtons(buttons),
        QApplication::activeWindow());
    return answerOf(box.exec(), buttons);
}

std::size_t DialogPrompter::choose(MessageIcon icon, const Text& title, const Text& text, const TextList& buttons,
    std::size_t defaultButton, std::size_t escapeButton)
{
    QMessageBox box(boxIcon(icon), fromGbk(title), multiLineFromGbk(text), QMessageBox::NoButton,
        QApplication::activeWindow());
    // Holds the buttons in caption order, since the answer is a position in this list and not the
    // place where the platform's style puts the button.
    std::vector<QPushButton*> pushed;
    pushed.reserve(buttons.size());
    for (const Text& caption : buttons)
        pushed.push_back(box.addButton(fromGbk(caption), QMessageBox::ActionRole));
    // An index past the last caption sets nothing and leaves the choice to Qt.
    if (defaultButton < pushed.size())
        box.setDefaultButton(pushed[defaultButton]);
    if (escapeButton < pushed.size())
        box.setEscapeButton(pushed[escapeButton]);
    box.exec();
    const auto clicked = std::find(pushed.begin(), pushed.end(), box.clickedButton());
    // With three captions, a click on the second gives 1. A button that is not in the list, such
    // as the OK that Qt adds when there are no captions, gives escapeButton.
    return clicked == pushed.end() ? escapeButton : static_cast<std::size_t>(clicked - pushed.begin());
}

} // namespace lorvane::ui

namespace lorvane::ui {

// An empty optional covers both a cancelled dialog and a refused text; the refusal has been
// reported by then.
std::optional<Text> DialogInput::askText(const Text& title, const Text& prompt, const Text& initial)
{
    // Tells an empty text confirmed with OK, which is a valid answer here, from Cancel, for which
    // getText returns an empty string too.
    bool accepted = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), fromGbk(title),
        multiLineFromGbk(prompt), QLineEdit::Normal, fromGbk(initial), &accepted);
    if (!accepted)
        return std::nullopt;
    // The check every customer name goes through, the tool's too.
    if (const std::optional<CharacterNotInGbk> stray = firstCharacterNotInGbk(std::u16string_view(
            reinterpret_cast<const char16_t*>(answer.utf16()), static_cast<std::size_t>(answer.size())))) {
        showReport(m_prompter,
            Report(notices::TextNotInGbk, {toGbk(answer), integerToText(static_cast<std::int64_t>(stray->position)),
                                              utf8ToGbk(codePointText(stray->codePoint))}));
        return std::nullopt;
    }
    // Reached only when the check found no character outside GBK, so this conversion has nothing
    // to replace.
    return toGbk(answer);
}

} // namespace lorvane::ui
