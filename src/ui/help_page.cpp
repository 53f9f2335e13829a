#include "ui/help_page.h"

#include <QTextBrowser>

namespace lorvane::ui {

HelpPage::HelpPage(QWidget* parent)
    : DesignedPage(parent)
{
    auto* browser = place(new QTextBrowser(canvas()), QStringLiteral("E超文本浏览框"), 16, 48, 896, 600);
    browser->setOpenExternalLinks(true);
}

} // namespace lorvane::ui
