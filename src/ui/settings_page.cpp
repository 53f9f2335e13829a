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
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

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

const QString TaughtWordsNote = QStringLiteral(
    "　　教过的词统计时换成号码，如“家禽各20”即家禽六个生肖的每个号码各 20，生肖按上面的年份对应号码。"
    "自带的类别词（如“红”“单”）不能再教。添加、删除立即保存并生效。");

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

SettingsPage::SettingsPage(SettingsModel& settings, const Clock& clock, Prompter& prompter, QWidget* parent)
    : DesignedPage(parent)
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
    m_zodiacYear = place(new QComboBox(canvas()), QStringLiteral("D组合框_生肖年份"), 480, 96, 320, 36);
    m_zodiacNote = place(note(QString(), canvas()), QStringLiteral("D标签_生肖年份说明"), 480, 140, 420, 72);

    // The taught words stand below the zodiac year: the list as the file holds it, a line to teach
    // one more, and the words of the trade at one click each.
    place(new QLabel(QStringLiteral("类别词（一行一个：词=生肖、类别词或号码，用“.”隔开）"), canvas()),
        QStringLiteral("D标签_类别词"), 480, 224, 420, 28);
    m_taughtWords = place(new QListWidget(canvas()), QStringLiteral("D列表框_类别词"), 480, 256, 420, 168);
    m_taughtLine = place(new QLineEdit(canvas()), QStringLiteral("D编辑框_类别词"), 480, 432, 300, 36);
    m_taughtLine->setPlaceholderText(QStringLiteral("如：前三=01.02.03"));
    auto* teachButton = place(new QPushButton(QStringLiteral("添加"), canvas()),
        QStringLiteral("D超级按钮_添加类别词"), 788, 432, 112, 36);
    place(new QLabel(QStringLiteral("常用词，点一下加入："), canvas()), QStringLiteral("D标签_常用类别词"),
        480, 476, 300, 36);
    auto* forgetButton = place(new QPushButton(QStringLiteral("删除选中"), canvas()),
        QStringLiteral("D超级按钮_删除类别词"), 788, 476, 112, 36);
    const TaughtWords& common = commonTaughtWords();
    for (std::size_t i = 0; i < common.size(); ++i) {
        const QString word = fromGbk(common[i].word);
        auto* button = place(new QPushButton(word, canvas()), QStringLiteral("D超级按钮_类别词_") + word,
            480 + 70 * static_cast<int>(i), 520, 64, 36);
        button->setToolTip(fromGbk(taughtWordLine(common[i])));
        connect(button, &QPushButton::clicked, this, [this, i] { teach(commonTaughtWords()[i]); });
        m_commonWords.push_back(button);
    }
    place(note(TaughtWordsNote, canvas()), QStringLiteral("D标签_类别词说明"), 480, 564, 420, 84);

    connect(teachButton, &QPushButton::clicked, this, &SettingsPage::teachTypedWord);
    connect(m_taughtLine, &QLineEdit::returnPressed, this, &SettingsPage::teachTypedWord);
    connect(forgetButton, &QPushButton::clicked, this, &SettingsPage::forgetSelectedWord);
    connect(&m_settings, &SettingsModel::changed, this, &SettingsPage::showTaughtWords);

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
    showTaughtWords();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    DesignedPage::showEvent(event);
    // Only the automatic entry's caption changes, so a choice not yet saved stays chosen.
    const std::vector<ZodiacYearChoice> choices = zodiacYearChoices(m_clock);
    if (m_zodiacYear->count() > 0)
        m_zodiacYear->setItemText(0, fromGbk(choices.front().caption));
    announceZodiacYear();
}

void SettingsPage::showZodiacChoices(const Text& stored)
{
    const std::vector<ZodiacYearChoice> choices = zodiacYearChoices(m_clock, stored);
    m_zodiacYear->clear();
    for (const ZodiacYearChoice& choice : choices)
        m_zodiacYear->addItem(fromGbk(choice.caption), fromGbk(choice.value));
    m_zodiacYear->setCurrentIndex(static_cast<int>(zodiacYearChoiceIndex(choices, stored)));
}

void SettingsPage::announceZodiacYear()
{
    const int year = m_settings.zodiacYearInForce(m_clock);
    const QString how = isAutomaticZodiacYear(m_settings.values().zodiacYear)
        ? QStringLiteral("（自动按今天的农历年）")
        : QStringLiteral("（固定年份）");
    m_zodiacNote->setText(QStringLiteral("　　当前统计按 ") + fromGbk(zodiacYearCaption(year)) + how
        + QStringLiteral(" 计算：01 号属") + fromGbk(signOfYear(year))
        + QStringLiteral("，生肖与五行的号码随之而定。选择后须“保存设置”才生效。"));
}

void SettingsPage::showTaughtWords()
{
    const TaughtWords& words = m_settings.values().taughtWords;
    const int year = m_settings.zodiacYearInForce(m_clock);
    // The model changes with every key typed into the keyword box; the list, and the row the user
    // selected in it, stay as they are until the words or the year change.
    if (m_shownWords && m_shownWords->first == words && m_shownWords->second == year)
        return;
    m_shownWords.emplace(words, year);
    m_taughtWords->clear();
    for (const TaughtWord& word : words) {
        QString line = fromGbk(taughtWordLine(word));
        const TaughtWordCheck check = checkTaughtWord(word.word, word.meaning);
        if (check.ok()) {
            QString numbers;
            for (int n : taughtWordNumbers(word.meaning, year))
                numbers += fromGbk(twoDigit(n)) + QLatin1Char(' ');
            auto* item = new QListWidgetItem(line, m_taughtWords);
            item->setToolTip(fromGbk(zodiacYearCaption(year)) + QStringLiteral("：") + numbers.trimmed());
            item->setData(Qt::UserRole, QByteArray::fromStdString(word.word.bytes()));
        } else {
            auto* item = new QListWidgetItem(line + QStringLiteral("　（不计入：")
                    + fromGbk(taughtWordFaultText(check)) + QStringLiteral("）"),
                m_taughtWords);
            item->setForeground(Qt::gray);
            item->setData(Qt::UserRole, QByteArray::fromStdString(word.word.bytes()));
        }
    }
    // A word of the trade already taught is not offered again: one click must not overwrite a
    // meaning the user chose. One the tally cannot count is offered, to mend it.
    const TaughtWords& common = commonTaughtWords();
    for (std::size_t i = 0; i < common.size(); ++i) {
        const bool taught = std::any_of(words.begin(), words.end(), [&](const TaughtWord& w) {
            return w.word == common[i].word && checkTaughtWord(w.word, w.meaning).ok();
        });
        m_commonWords[i]->setEnabled(!taught);
    }
}

void SettingsPage::teachTypedWord()
{
    // A refused line stays in the box to be mended.
    if (teach(taughtWordOfLine(toGbk(m_taughtLine->text()))))
        m_taughtLine->clear();
}

bool SettingsPage::teach(const TaughtWord& word)
{
    const Status taught = m_settings.teachWord(word.word, word.meaning);
    lorvane::showReports(m_prompter, taught.reports());
    return taught.ok();
}

void SettingsPage::forgetSelectedWord()
{
    const QListWidgetItem* item = m_taughtWords->currentItem();
    if (item == nullptr)
        return;
    // The word's own bytes: a word written by hand may hold bytes no conversion gives back.
    const Status left = m_settings.forgetWord(item->data(Qt::UserRole).toByteArray().toStdString());
    lorvane::showReports(m_prompter, left.reports());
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
    lorvane::showReports(m_prompter, m_settings.restoreDefaultKeywords().reports());
}

void SettingsPage::saveSettings()
{
    const Text zodiacYear = toGbk(m_zodiacYear->currentData().toString());
    // A save that failed leaves in force what was in force: the file still says that.
    const Status saved = m_settings.saveSettings(
        m_filterBrackets->isChecked(), m_autoClear->isChecked(), keywordText(), zodiacYear);
    lorvane::showReports(m_prompter, saved.reports());
    announceZodiacYear();
}

} // namespace lorvane::ui
