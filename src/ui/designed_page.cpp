/*
 * Places controls by tab-control coordinates: whenever the tab control is resized or shown, it
 * measures where the current page lies and shifts the canvas of every added page back by that
 * offset.
 */
#include "ui/designed_page.h"

namespace lorvane::ui {

DesignedPage::DesignedPage(QWidget* parent)
    : QWidget(parent)
    , m_canvas(new QWidget(this))
{
    m_canvas->resize(DesignedTabsSize);
}

void DesignedPage::alignTo(QPoint pageOffsetInTabs)
{
    // With the page 30 pixels below the tab control's corner, the canvas goes to y = -30, and a
    // control designed at y = 48 shows 18 pixels down the page.
    m_canvas->move(-pageOffsetInTabs);
}

void DesignedPage::placeWidget(QWidget* control, const QString& objectName, const QRect& designed)
{
    control->setObjectName(objectName);
    if (control->parentWidget() != m_canvas)
        control->setParent(m_canvas);
    // Set last, because reparenting moves a widget to (0, 0) of its new parent.
    control->setGeometry(designed);
}

PageTabs::PageTabs(QWidget* parent)
    : QTabWidget(parent)
{
}

void PageTabs::addPage(DesignedPage* page, const QString& caption)
{
    addTab(page, caption);
    m_pages.push_back(page);
}

void PageTabs::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    alignPages();
}

void PageTabs::showEvent(QShowEvent* event)
{
    QTabWidget::showEvent(event);
    alignPages();
}

void PageTabs::alignPages()
{
    // Every page shares the stacked area's corner; the shown page has been placed there already.
    const QWidget* shown = currentWidget();
    if (shown == nullptr)
        return;
    const QPoint offset = shown->mapTo(this, QPoint(0, 0));
    for (DesignedPage* page : m_pages)
        page->alignTo(offset);
}

} // namespace lorvane::ui
