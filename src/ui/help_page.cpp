#include "ui/help_page.h"

#include "net/help_document.h"
#include "ui/settings_model.h"
#include "update/help_source.h"
#include "update/update_settings.h"

#include <QDesktopServices>
#include <QTextBrowser>

namespace lorvane::ui {

HelpPage::HelpPage(UpdateNetwork& network, const SettingsModel& settings, QWidget* parent)
    : DesignedPage(parent)
    , m_network(network)
    , m_settings(settings)
{
    m_browser = place(new QTextBrowser(canvas()), QStringLiteral("E超文本浏览框"), 16, 48, 896, 600);
    // A page from the server decides where its links point. Left to the browser, a link could
    // open any scheme the system knows, local files included, so every link comes here first.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpPage::openLink);
}

void HelpPage::showEvent(QShowEvent* event)
{
    DesignedPage::showEvent(event);
    if (m_loadRequested)
        return;
    m_loadRequested = true;
    // Fetched once the page is on screen rather than inside the show itself: the request waits in
    // a loop of its own, and the page is drawn before that.
    QMetaObject::invokeMethod(this, &HelpPage::loadHelp, Qt::QueuedConnection);
}

void HelpPage::loadHelp()
{
    const HelpPageSource source = loadHelpPage(m_network, m_settings.file());
    m_pageAddress = source.builtIn
        ? QUrl()
        : QUrl(QString::fromStdString(updateServerBase(m_settings.file()) + std::string(HelpPagePath)));
    m_browser->setHtml(net::decodeHelpPage(source));
}

void HelpPage::openLink(const QUrl& link)
{
    // A link within the page only moves the view.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        m_browser->scrollToAnchor(link.fragment());
        return;
    }
    const QUrl target = m_pageAddress.isEmpty() ? link : m_pageAddress.resolved(link);
    const QString scheme = target.scheme().toLower();
    if ((scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !target.host().isEmpty())
        QDesktopServices::openUrl(target);
}

} // namespace lorvane::ui
