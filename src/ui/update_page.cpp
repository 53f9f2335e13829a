#include "ui/update_page.h"

#include "platform/build_number.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace lorvane::ui {

UpdatePage::UpdatePage(QWidget* parent)
    : DesignedPage(parent)
{
    auto* info = place(
        new QGroupBox(QStringLiteral("软件信息"), canvas()), QStringLiteral("F分组框1"), 164, 48, 600, 160);
    auto* versionCaption = new QLabel(QStringLiteral("软件版本："), info);
    versionCaption->setObjectName(QStringLiteral("A标签19"));
    versionCaption->setGeometry(20, 25, 96, 24);
    auto* version = new QLabel(QString::fromLatin1(BuildYear.data(), BuildYear.size()) + QStringLiteral(" build ") + QString::fromLatin1(BuildNumber.data(), BuildNumber.size()), info);
    version->setObjectName(QStringLiteral("A标签18"));
    version->setGeometry(117, 25, 320, 24);

    place(new QLabel(QStringLiteral("最新版本："), canvas()), QStringLiteral("Z标签1"), 164, 248, 100, 24);
    place(new QLabel(canvas()), QStringLiteral("Z标签_最新版本"), 264, 248, 200, 24);
    place(new QLabel(QStringLiteral("当前版本："), canvas()), QStringLiteral("Z标签2"), 164, 280, 100, 24);
    place(new QLabel(canvas()), QStringLiteral("Z标签_当前版本"), 264, 280, 200, 24);
    place(new QLabel(QStringLiteral("更新内容："), canvas()), QStringLiteral("Z标签3"), 164, 312, 100, 24);
    place(new QPlainTextEdit(canvas()), QStringLiteral("Z编辑框_更新内容"), 164, 336, 600, 200);
    place(new QPushButton(QStringLiteral("检测更新"), canvas()), QStringLiteral("Z按钮_检测更新"), 214, 549,
        200, 48);
    place(new QPushButton(QStringLiteral("下载更新"), canvas()), QStringLiteral("Z按钮_下载更新"), 513, 549,
        200, 48);

    auto* progress = place(new QProgressBar(canvas()), QStringLiteral("Z进度条"), 214, 613, 500, 32);
    progress->setRange(0, 100);
    progress->setValue(0);
    // The percentage is the label's to show, laid over the middle of the bar.
    progress->setTextVisible(false);
    auto* percent = place(new QLabel(canvas()), QStringLiteral("Z标签_进度"), 440, 617, 48, 24);
    percent->setAlignment(Qt::AlignCenter);
    percent->raise();

    // The download's progress is polled twice a second once a download runs.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setObjectName(QStringLiteral("Z时钟1"));
    m_progressTimer->setInterval(500);
}

} // namespace lorvane::ui
