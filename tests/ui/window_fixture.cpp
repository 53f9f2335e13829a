/*
 * Drives the real main window for the UI tests, over a temporary folder and the services the
 * fixture supplies. Controls are looked up by object name, so start must have built the window
 * before a helper touches one. Clicks and list choices first bring the control's tab page forward
 * and then send a mouse click, while typing sets the text directly. Stored amounts are read from
 * the customer book on disk, not from the window.
 */
#include "window_fixture.h"

#include "customers/foreign_client.h"
#include "text/gbk.h"
#include "ui/tally_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

namespace lorvane::test {

void WindowTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
}

void WindowTest::TearDown()
{
    // The window goes first, while the folder and services it was built on still exist.
    m_window.reset();
}

void WindowTest::start()
{
    InputDialog& input = m_inputInUse != nullptr ? *m_inputInUse : m_input;
    const ui::WindowServices services{
        m_prompter, input, m_clock, m_clipboard, *m_network, m_starter, m_executableName};
    // The new window is built before the assignment destroys an old one, so a test that starts
    // twice resets m_window in between to keep two windows off the same folder.
    m_window = std::make_unique<ui::MainWindow>(services, m_dir.path());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

std::string WindowTest::bookPath() const
{
    return m_dir.filePath(QStringLiteral("TolmUser.db")).toStdString();
}

std::map<int, std::string> WindowTest::storedAmounts(const std::string& name) const
{
    ForeignClient book(bookPath());
    std::map<int, std::string> amounts;
    for (const auto& columns :
        book.rows("SELECT * FROM Vokuser WHERE yonghu = '" + gbk(name).bytes() + "'")) {
        // Column n holds the amount for number n, so "5" in column 7 becomes amounts[7] = "5".
        // Empty columns get no key, and if several rows match, the later row's amounts win.
        for (int n = 1; n <= 49; ++n) {
            if (!columns[static_cast<std::size_t>(n)].empty())
                amounts[n] = columns[static_cast<std::size_t>(n)];
        }
    }
    return amounts;
}

void WindowTest::chooseCustomer(int row)
{
    choose(TallyList, row);
}

void WindowTest::choose(const QString& listName, int row)
{
    auto* list = control<QListWidget>(listName);
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    showPageOf(list);
    QListWidgetItem* item = list->item(row);
    // Scrolling comes before the rectangle is taken, because visualItemRect gives viewport
    // coordinates that change with the scroll position.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

QString WindowTest::settingsPath() const
{
    return m_dir.filePath(QStringLiteral("Voktolm.ini"));
}

void WindowTest::showPageOf(QWidget* control)
{
    auto* tabs = m_window->findChild<QTabWidget*>(QStringLiteral("高级选择夹1"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(control))
            tabs->setCurrentIndex(i);
    }
}

void WindowTest::click(const QString& name)
{
    auto* button = control<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    showPageOf(button);
    QPoint at = button->rect().center();
    // A check box answers only on its box and caption, not on the empty rest of its place.
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(box);
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    auto* page = m_window->findChild<ui::TallyPage*>();
    // Read before the click, since afterwards a tally it started looks the same as one already
    // running. The spies are also attached first, so an outcome signalled during the click is not
    // missed.
    const bool wasTallying = page->isTallying();
    QSignalSpy finished(page, &ui::TallyPage::tallyFinished);
    QSignalSpy held(page, &ui::TallyPage::tallyHeld);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    // The tally runs beside the window; a click that started one is done when its outcome is shown,
    // or when it waits in the audit window for 计入 or 不计入. A click while one is already under
    // way (from inside its messages) must not wait on itself.
    if (!wasTallying && page->isTallying()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty() || !held.isEmpty(); }, 60000));
    }
}

void WindowTest::type(const QString& name, const QString& text)
{
    if (auto* line = m_window->findChild<QLineEdit*>(name)) {
        // Replaces the whole content without key events, so textEdited is not emitted.
        line->setText(text);
        return;
    }
    auto* box = control<QPlainTextEdit>(name);
    ASSERT_NE(box, nullptr);
    box->setPlainText(text);
}

QString WindowTest::textOf(const QString& name) const
{
    QObject* found = m_window->findChild<QObject*>(name);
    if (auto* line = qobject_cast<QLineEdit*>(found))
        return line->text();
    if (auto* label = qobject_cast<QLabel*>(found))
        return label->text();
    if (auto* box = qobject_cast<QPlainTextEdit*>(found))
        return box->toPlainText();
    if (auto* button = qobject_cast<QAbstractButton*>(found))
        return button->text();
    // Reached for an unknown name as well as for an unsupported type such as QTextBrowser, because
    // the casts give null for both.
    ADD_FAILURE() << "no text control " << name.toStdString();
    return {};
}

bool WindowTest::isOn(const QString& name) const
{
    auto* button = control<QAbstractButton>(name);
    return button != nullptr && button->isChecked();
}

} // namespace lorvane::test
