#include "ui/settings_page.h"

#include "settings/zodiac_year.h"
#include "tally/category_table.h"
#include "ui/gbk_bridge.h"
#include "ui/settings_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lorvane::ui {

namespace {

const QString BracketsNote = QStringLiteral(
    "　　支持过滤14种括号类型：【】（）〔〕()[]{}<>《》〖〗〈〉［］｛｝「」『』\n"
    "　　说明：支持过滤括号内所包含的统计项目，如：【龙王】、（金爷），将把其中的“龙”、“金”进行过滤，"
    "不参与统计。\n"
    "　　注意：像“01.02（各80块）”这样的，也会把括号里的内容进行过滤，导致无法正常统计。");

const QString AutoClearNote = QStringLiteral(
    "　　勾选表示每次统计后会自动清空单子；未选表示每次统计后不会自动清空单子，但再次统计时，会重复统计。");

const QString KeywordsNote = QStringLiteral(
    "　　支持自定义为：各80、各号100、各数150……。关键字之间使用小数点“.”隔开，如“号.数.码.买.下.压”，"
    "默认支持这些关键字。");

// Controls inside the group box are placed relative to the group box, as designed.
template <typename Control>
Control* inGroup(Control* control, const QString& objectName, int x, int y, int width, int height)
{
    control->setObjectName(objectName);
    control->setGeometry(x, y, width, height);
    return control;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

SettingsPage::SettingsPage(
    SettingsStore& store, SettingsModel& settings, const Clock& clock, Prompter& prompter, QWidget* parent)
    : DesignedPage(parent)
    , m_store(store)
    , m_settings(settings)
    , m_clock(clock)
    , m_prompter(prompter)
{
    m_group = place(
        new QGroupBox(QStringLiteral("设置"), canvas()), QStringLiteral("D分组框1"), 16, 48, 440, 600);
    QWidget* g = m_group;

    m_filterBrackets = inGroup(new QCheckBox(QStringLiteral("过滤括号内容"), g),
        QStringLiteral("D选择框_过滤括号内容"), 32, 32, 376, 40);
    // Designed 96 high, but the fourteen bracket pairs wrap onto a line of their own; the label takes
    // the free space down to the next check box so that its last sentence is not cut off.
    inGroup(note(BracketsNote, g), QStringLiteral("D标签5"), 32, 72, 376, 120);
    m_autoClear = inGroup(new QCheckBox(QStringLiteral("统计后自动清空单子"), g),
        QStringLiteral("D选择框_统计后自动清空单子"), 32, 192, 376, 40);
    inGroup(note(AutoClearNote, g), QStringLiteral("D标签8"), 32, 232, 376, 48);
    inGroup(new QLabel(QStringLiteral("自定义格式一："), g), QStringLiteral("D标签1"), 32, 304, 376, 40);
    auto* each
        = inGroup(new QLabel(QStringLiteral("各"), g), QStringLiteral("D标签_主关键字"), 31, 344, 40, 40);
    each->setAlignment(Qt::AlignCenter);
    m_keywords = inGroup(
        new QLineEdit(fromGbk(defaultKeywords()), g), QStringLiteral("D编辑框_关键字"), 70, 344, 339, 40);
    m_preview = inGroup(
        new QLabel(QStringLiteral("效果："), g), QStringLiteral("D标签_效果提示"), 32, 384, 376, 32);
    inGroup(note(KeywordsNote, g), QStringLiteral("D标签6"), 32, 416, 376, 48);
    auto* restore = inGroup(new QPushButton(QStringLiteral("恢复默认关键字"), g),
        QStringLiteral("D超级按钮_恢复默认关键字"), 32, 472, 376, 40);
    auto* save = inGroup(new QPushButton(QStringLiteral("保存设置"), g), QStringLiteral("D超级按钮_保存设置"),
        32, 552, 376, 40);

    // The zodiac year stands beside the designed group box, which keeps its place.
    place(new QLabel(QStringLiteral("生肖年份"), canvas()), QStringLiteral("D标签_生肖年份"), 480, 64, 200, 28);
    m_zodiacYear = place(new QComboBox(canvas()), QStringLiteral("D组合框_生肖年份"), 480, 96, 200, 36);
    m_zodiacNote = place(note(QString(), canvas()), QStringLiteral("D标签_生肖年份说明"), 480, 140, 420, 72);

    connect(m_keywords, &QLineEdit::textChanged, this, &SettingsPage::updateKeywordPreview);
    connect(m_keywords, &QLineEdit::textChanged, this, &SettingsPage::announceTallyOptions);
    connect(m_autoClear, &QCheckBox::toggled, this, &SettingsPage::announceTallyOptions);
    connect(restore, &QPushButton::clicked, this, &SettingsPage::restoreDefaultKeywords);
    connect(save, &QPushButton::clicked, this, &SettingsPage::saveSettings);
}

void SettingsPage::showSettings()
{
    const SettingsValues values = m_settings.values();
    m_filterBrackets->setChecked(values.filterBrackets);
    m_autoClear->setChecked(values.autoClear);
    m_keywords->setText(fromGbk(values.keywords));
    // The preview follows every setting of the box, also one that leaves its text as it was.
    updateKeywordPreview();
    announceTallyOptions();
    showZodiacChoices(values.zodiacYear);
    announceZodiacYear();
}

void SettingsPage::showZodiacChoices(const Text& stored)
{
    const std::vector<ZodiacYearChoice> choices = zodiacYearChoices(stored);
    m_zodiacYear->clear();
    for (const ZodiacYearChoice& choice : choices)
        m_zodiacYear->addItem(fromGbk(choice.caption), fromGbk(choice.value));
    m_zodiacYear->setCurrentIndex(static_cast<int>(zodiacYearChoiceIndex(choices, stored)));
}

void SettingsPage::announceZodiacYear()
{
    const int year = m_settings.zodiacYearInForce(m_clock);
    m_zodiacNote->setText(QStringLiteral("　　当前统计按 ") + fromGbk(zodiacYearCaption(year))
        + QStringLiteral(" 计算：01 号属") + fromGbk(signOfYear(year))
        + QStringLiteral("，生肖与五行的号码随之而定。选择后须“保存设置”才生效。"));
}

Text SettingsPage::keywordText() const
{
    return toGbk(m_keywords->text());
}

void SettingsPage::announceTallyOptions()
{
    m_settings.setTypedTallyOptions(keywordText(), m_autoClear->isChecked());
}

void SettingsPage::updateKeywordPreview()
{
    m_preview->setText(fromGbk(keywordPreview(keywordText())));
}

void SettingsPage::restoreDefaultKeywords()
{
    // The box shows the defaults even when the file cannot take them: the tally reads the box.
    m_keywords->setText(fromGbk(defaultKeywords()));
    updateKeywordPreview();
    lorvane::showReports(m_prompter, m_store.restoreDefaultKeywords().reports());
}

void SettingsPage::saveSettings()
{
    const Text zodiacYear = toGbk(m_zodiacYear->currentData().toString());
    const Status saved
        = m_store.saveSettings(m_filterBrackets->isChecked(), m_autoClear->isChecked(), keywordText(), zodiacYear);
    lorvane::showReports(m_prompter, saved.reports());
    // A save that failed leaves in force what was in force: the file still says that.
    if (saved) {
        SettingsValues inForce = m_settings.values();
        inForce.filterBrackets = m_filterBrackets->isChecked();
        inForce.autoClear = m_autoClear->isChecked();
        inForce.keywords = keywordText();
        inForce.zodiacYear = validZodiacYearValue(zodiacYear);
        m_settings.replace(std::move(inForce));
    }
    announceZodiacYear();
}

} // namespace lorvane::ui
