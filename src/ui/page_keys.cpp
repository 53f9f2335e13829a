/*
 * Defines the window's key bindings and wires them to actions. The functions in `keys` pair key
 * sequences with the caption shown to the user. `onKeys` turns each sequence into a shortcut, and
 * `giveKeys` builds on it to tie a button to its keys. An edit box can take a key before any
 * shortcut sees it, so `claimKeys` filters the boxes of a page for the sequences passed to it.
 */
#include "ui/page_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

namespace lorvane::ui {

namespace keys {

PageKey tally()
{
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    return {{QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter), QKeySequence(Qt::Key_F5)},
        QStringLiteral("Ctrl+Enter 或 F5")};
}

PageKey paste()
{
    return {{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}, QStringLiteral("Ctrl+Shift+V")};
}

PageKey undo()
{
    return {{QKeySequence(Qt::CTRL | Qt::Key_Z)}, QStringLiteral("Ctrl+Z")};
}

PageKey copy()
{
    return {{QKeySequence(Qt::Key_F2)}, QStringLiteral("F2")};
}

PageKey totalSlip()
{
    return {{QKeySequence(Qt::Key_F3)}, QStringLiteral("F3")};
}

PageKey clearAll()
{
    return {{QKeySequence(Qt::CTRL | Qt::Key_Delete)}, QStringLiteral("Ctrl+Delete")};
}

PageKey findCustomer()
{
    return {{QKeySequence(Qt::CTRL | Qt::Key_F)}, QStringLiteral("Ctrl+F")};
}

PageKey page(int index)
{
    // `index` counts from 0: 0 gives Key_1 and "Ctrl+1". Only 0 to 8 land on a digit key.
    return {{QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index))}, QStringLiteral("Ctrl+%1").arg(index + 1)};
}

} // namespace keys

namespace {

// Refuses an edit box the keys it would otherwise keep for itself.
class KeyClaim : public QObject {
public:
    KeyClaim(QList<QKeySequence> keys, QObject* parent)
        : QObject(parent)
        , m_keys(std::move(keys))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends ShortcutOverride before it tries shortcuts; a box that accepts it gets the key
        // as ordinary input.
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter is the Enter key to the clerk.
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // Not accepted: the shortcut, not the box, takes the key.
        return m_keys.contains(pressed);
    }

private:
    QList<QKeySequence> m_keys;
};

} // namespace

void onKeys(QWidget* page, const PageKey& key, std::function<void()> action)
{
    for (const QKeySequence& sequence : key.keys) {
        // A window shortcut on the page: it answers only while the page is the one shown.
        auto* shortcut = new QShortcut(sequence, page);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, page, action);
    }
}

void giveKeys(QWidget* page, QAbstractButton* button, const PageKey& key, std::function<void()> press)
{
    button->setToolTip(button->text() + QStringLiteral("（") + key.caption + QStringLiteral("）"));
    // `click()` does nothing on a disabled button, so the default follows the button's state; a
    // `press` passed in must check for itself.
    if (!press)
        press = [button] { button->click(); };
    onKeys(page, key, std::move(press));
}

void claimKeys(QWidget* page, const QList<QKeySequence>& keys)
{
    auto* claim = new KeyClaim(keys, page);
    // The search covers nested children but only those existing now; a box added later keeps its
    // keys.
    for (QLineEdit* box : page->findChildren<QLineEdit*>())
        box->installEventFilter(claim);
    for (QPlainTextEdit* box : page->findChildren<QPlainTextEdit*>())
        box->installEventFilter(claim);
}

} // namespace lorvane::ui
