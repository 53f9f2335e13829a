#include "ui/audit_window.h"

#include "ui/gbk_bridge.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

namespace lorvane::ui {

namespace {

constexpr int KindCount = 6;

int indexOf(AuditKind kind)
{
    return static_cast<int>(kind);
}

// Soft backgrounds under black text: the colour says what the text gave, the text stays readable.
QColor backgroundOf(AuditKind kind)
{
    switch (kind) {
    case AuditKind::Pair:
    case AuditKind::Each:
        return QColor(0xc8, 0xeb, 0xc8); // counted: green
    case AuditKind::NoNumber:
    case AuditKind::Ignored:
        return QColor(0xff, 0xe0, 0xa0); // not counted: amber
    case AuditKind::BadAmount:
        return QColor(0xf6, 0xb8, 0xb8); // the 下注金额有错 message: red
    case AuditKind::Bracket:
        return QColor(0xe2, 0xe2, 0xe2); // removed with its brackets: grey
    }
    return {};
}

// A doubt is neither right nor wrong yet: violet, apart from the green, amber, red and grey of the
// kinds, and light enough for black text.
QColor doubtBackground()
{
    return QColor(0xe2, 0xc8, 0xf4);
}

// Where a row's text is painted with the doubt colour rather than its kind's.
constexpr int DoubtColour = KindCount;

QColor foregroundOf(AuditKind kind)
{
    return kind == AuditKind::Bracket ? QColor(0x55, 0x55, 0x55) : QColor(Qt::black);
}

// Where two rows share text (a bet's amount read across a line break into the next bet), the row
// that points at a fault is the one to see.
int paintOrder(AuditKind kind)
{
    switch (kind) {
    case AuditKind::Bracket:
        return 0;
    case AuditKind::Ignored:
        return 1;
    case AuditKind::Pair:
    case AuditKind::Each:
        return 2;
    case AuditKind::NoNumber:
        return 3;
    case AuditKind::BadAmount:
        return 4;
    }
    return 0;
}

bool hasFigures(AuditKind kind)
{
    return kind != AuditKind::Bracket && kind != AuditKind::Ignored;
}

QString kindName(AuditKind kind)
{
    static const std::array<QString, KindCount> names = [] {
        std::array<QString, KindCount> all;
        for (int k = 0; k < KindCount; ++k)
            all[k] = fromGbk(auditKindName(static_cast<AuditKind>(k)));
        return all;
    }();
    return names[indexOf(kind)];
}

QString linesOf(const AuditRow& row)
{
    return row.firstLine == row.lastLine ? QString::number(row.firstLine)
                                         : QStringLiteral("%1-%2").arg(row.firstLine).arg(row.lastLine);
}

// "各 第1-2行 金额 2 × 1 = 2": the row as one line, for the tooltip over its text.
QString describe(const AuditRow& row)
{
    QString line = kindName(row.kind) + QStringLiteral(" 第") + linesOf(row) + QStringLiteral("行");
    if (!hasFigures(row.kind))
        return line;
    if (row.hasAmount)
        line += QStringLiteral(" 金额 ") + QString::number(row.amount);
    if (row.counted()) {
        line += QStringLiteral(" × %1 = %2").arg(row.count).arg(row.sum());
        // The numbers the bet went on: a category word in a name or a greeting shows here.
        QString numbers;
        for (int n = 1; n <= 49; ++n)
            if ((row.numbers >> (n - 1)) & 1U)
                numbers += QString::asprintf(numbers.isEmpty() ? "%02d" : " %02d", n);
        line += QStringLiteral("\n号码：") + numbers;
    }
    else if (row.kind == AuditKind::NoNumber)
        line += QStringLiteral("，没有号码，未计入");
    else
        line += QStringLiteral("，金额有错，未计入");
    return line;
}

// A cell shows the start of a long remark or chatter run; the slip above holds all of it.
constexpr int SourceCellLength = 200;

QString linesOf(const Doubt& doubt)
{
    return doubt.firstLine == doubt.lastLine
        ? QString::number(doubt.firstLine)
        : QStringLiteral("%1-%2").arg(doubt.firstLine).arg(doubt.lastLine);
}

} // namespace

// One audit as the window shows it: the slip in the window's text, and every row's range in it.
struct ShownAudit {
    struct Span {
        int begin;
        int end;
    };

    QString slip;
    std::vector<AuditRow> rows;
    std::vector<Span> spans; // per row
    std::vector<int> byBegin; // row indexes in order of their span's begin
    std::vector<int> reach; // reach[i]: the furthest end among byBegin[0..i]
    std::vector<Doubt> doubts;
    std::vector<QString> doubtTexts; // per doubt: "第 1-2 行：reason"
    std::unordered_map<int, QStringList> reasons; // the doubts' reasons by row; few rows have any

    ShownAudit(const TallyAudit& audit, const std::vector<Doubt>& found)
        : rows(audit.rows)
        , doubts(found)
    {
        doubtTexts.reserve(doubts.size());
        for (const Doubt& doubt : doubts) {
            const QString reason = fromGbk(doubt.reason);
            QString text = QStringLiteral("第 ") + linesOf(doubt) + QStringLiteral(" 行：") + reason;
            if (doubt.rewrite)
                text += QStringLiteral("　建议改为“") + fromGbk(doubt.rewrite->text) + QStringLiteral("”");
            doubtTexts.push_back(text);
            if (doubt.row < rows.size())
                reasons[static_cast<int>(doubt.row)].append(reason);
        }
        MappedText mapped = mappedMultiLineFromGbk(audit.slip);
        const std::size_t size = audit.slip.size();
        spans.reserve(rows.size());
        for (const AuditRow& row : rows) {
            const std::size_t begin = std::min<std::size_t>(row.begin, size);
            const std::size_t end = std::clamp<std::size_t>(row.end, begin, size);
            spans.push_back(
                {mapped.shownBegin(begin), begin == end ? mapped.shownBegin(begin) : mapped.shownEnd(end)});
        }
        slip = std::move(mapped.shown);

        byBegin.resize(rows.size());
        std::iota(byBegin.begin(), byBegin.end(), 0);
        const auto earlier = [this](int a, int b) { return spans[a].begin < spans[b].begin; };
        // Rows come in slip order; only rows that share text can stand out of it.
        if (!std::is_sorted(byBegin.begin(), byBegin.end(), earlier))
            std::stable_sort(byBegin.begin(), byBegin.end(), earlier);
        reach.resize(rows.size());
        int furthest = 0;
        for (std::size_t i = 0; i < byBegin.size(); ++i) {
            furthest = std::max(furthest, spans[byBegin[i]].end);
            reach[i] = furthest;
        }
    }

    // Calls visit(row index) for every row whose text overlaps [from, to).
    template <typename Visit> void forEachOverlapping(int from, int to, Visit visit) const
    {
        // The rows before the first whose reach passes `from` all end at or before it.
        auto i = static_cast<std::size_t>(std::upper_bound(reach.begin(), reach.end(), from) - reach.begin());
        for (; i < byBegin.size() && spans[byBegin[i]].begin < to; ++i) {
            if (spans[byBegin[i]].end > from)
                visit(byBegin[i]);
        }
    }

    const QStringList* reasonsOf(int row) const
    {
        const auto found = reasons.find(row);
        return found == reasons.end() ? nullptr : &found->second;
    }

    // The row as one line, and the reasons of its doubts under it.
    QString describeRow(int row) const
    {
        QString text = describe(rows[static_cast<std::size_t>(row)]);
        if (const QStringList* doubtful = reasonsOf(row)) {
            for (const QString& reason : *doubtful)
                text += QStringLiteral("\n疑问：") + reason;
        }
        return text;
    }

    QString sourceOf(int row) const
    {
        const Span span = spans[row];
        QString text = slip.mid(span.begin, std::min(span.end - span.begin, SourceCellLength));
        text.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
        if (span.end - span.begin > SourceCellLength)
            text += QStringLiteral("…");
        return text;
    }
};

class AuditRowModel : public QAbstractTableModel {
public:
    enum Column { Lines, Kind, Source, Amount, Count, Sum, Doubts, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setAudit(std::shared_ptr<const ShownAudit> audit)
    {
        beginResetModel();
        m_audit = std::move(audit);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || !m_audit ? 0 : static_cast<int>(m_audit->rows.size());
    }

    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_audit || !index.isValid())
            return {};
        const AuditRow& row = m_audit->rows[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return text(row, index.row(), index.column());
        case Qt::TextAlignmentRole:
            return static_cast<int>(index.column() >= Amount ? Qt::AlignRight | Qt::AlignVCenter
                    : index.column() == Source               ? Qt::AlignLeft | Qt::AlignVCenter
                                                             : Qt::AlignCenter);
        case Qt::BackgroundRole:
            if (index.column() == Kind)
                return backgroundOf(row.kind);
            return m_audit->reasonsOf(index.row()) != nullptr ? QVariant(doubtBackground()) : QVariant();
        case Qt::ForegroundRole:
            return index.column() == Kind ? QVariant(foregroundOf(row.kind)) : QVariant();
        case Qt::ToolTipRole:
            return m_audit->describeRow(index.row());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QString titles[ColumnCount] = {QStringLiteral("行"), QStringLiteral("类型"),
            QStringLiteral("原文"), QStringLiteral("金额"), QStringLiteral("个数"), QStringLiteral("合计"),
            QStringLiteral("疑问")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return titles[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QString text(const AuditRow& row, int rowIndex, int column) const
    {
        switch (column) {
        case Lines:
            return linesOf(row);
        case Kind:
            return kindName(row.kind);
        case Source:
            return m_audit->sourceOf(rowIndex);
        case Amount:
            return hasFigures(row.kind) && row.hasAmount ? QString::number(row.amount) : QString();
        case Count:
            return hasFigures(row.kind) ? QString::number(row.count) : QString();
        case Sum:
            return hasFigures(row.kind) ? QString::number(row.sum()) : QString();
        case Doubts: {
            const QStringList* doubtful = m_audit->reasonsOf(rowIndex);
            return doubtful != nullptr ? doubtful->join(QStringLiteral("；")) : QString();
        }
        default:
            return {};
        }
    }

    std::shared_ptr<const ShownAudit> m_audit;
};

struct PreparedAudit {
    std::shared_ptr<const ShownAudit> shown;
    std::unique_ptr<QTextDocument> document;
    QString summary;
};

// The slip goes into the document already coloured, so that the view has nothing left to work out
// when it is shown: each character takes the colour of the last row over it in paint order, and
// each run of one colour is written in one go. No undo history is kept: nobody edits it.
std::shared_ptr<PreparedAudit> prepareAudit(const TallyAudit& audit, const QFont& font, const std::vector<Doubt>& doubts)
{
    auto prepared = std::make_shared<PreparedAudit>();
    auto shown = std::make_shared<const ShownAudit>(audit, doubts);
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);

    constexpr std::int8_t Plain = -1;
    std::vector<std::int8_t> colourAt(static_cast<std::size_t>(shown->slip.size()), Plain);
    std::vector<int> order(shown->rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&shown](int a, int b) { return paintOrder(shown->rows[a].kind) < paintOrder(shown->rows[b].kind); });
    for (int row : order) {
        const ShownAudit::Span span = shown->spans[row];
        std::fill(colourAt.begin() + span.begin, colourAt.begin() + span.end,
            static_cast<std::int8_t>(indexOf(shown->rows[row].kind)));
    }
    // A doubtful row is what the bookmaker must see first, over whatever it gave.
    for (const auto& [row, reasons] : shown->reasons) {
        const ShownAudit::Span span = shown->spans[static_cast<std::size_t>(row)];
        std::fill(colourAt.begin() + span.begin, colourAt.begin() + span.end, static_cast<std::int8_t>(DoubtColour));
    }
    std::array<QTextCharFormat, KindCount + 1> formats;
    for (int k = 0; k < KindCount; ++k) {
        formats[k].setBackground(backgroundOf(static_cast<AuditKind>(k)));
        formats[k].setForeground(foregroundOf(static_cast<AuditKind>(k)));
    }
    formats[DoubtColour].setBackground(doubtBackground());
    formats[DoubtColour].setForeground(QColor(Qt::black));
    const QTextCharFormat plain;
    QTextCursor cursor(document.get());
    // In one edit the cursor does not lay out its line after every piece to know where it
    // stands: for a long slip that was most of the work.
    cursor.beginEditBlock();
    const auto size = static_cast<qsizetype>(colourAt.size());
    for (qsizetype from = 0; from < size;) {
        const std::int8_t colour = colourAt[static_cast<std::size_t>(from)];
        qsizetype to = from + 1;
        while (to < size && colourAt[static_cast<std::size_t>(to)] == colour)
            ++to;
        cursor.insertText(shown->slip.mid(from, to - from), colour == Plain ? plain : formats[colour]);
        from = to;
    }
    cursor.endEditBlock();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    // Made perhaps on another thread, it goes to the window's.
    if (QCoreApplication::instance() != nullptr)
        document->moveToThread(QCoreApplication::instance()->thread());

    prepared->summary = fromGbk(summaryText(summarise(audit)));
    if (!doubts.empty())
        prepared->summary += QStringLiteral("；疑问 %1 处").arg(doubts.size());
    prepared->shown = std::move(shown);
    prepared->document = std::move(document);
    return prepared;
}

AuditWindow::AuditWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("A窗口_统计明细"));
    setWindowTitle(QStringLiteral("统计明细"));
    resize(760, 640);

    m_slip = new QPlainTextEdit(this);
    m_slip->setObjectName(QStringLiteral("A编辑框_明细单子"));
    m_slip->setReadOnly(true);
    m_slip->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The selection a row click makes has to stand out while the table keeps the focus.
    QPalette palette = m_slip->palette();
    palette.setColor(
        QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
        palette.color(QPalette::Active, QPalette::HighlightedText));
    m_slip->setPalette(palette);
    m_slip->viewport()->installEventFilter(this);

    m_model = new AuditRowModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("A表格_明细"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed heights and widths: tens of thousands of rows are never measured one by one.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionResizeMode(AuditRowModel::Source, QHeaderView::Stretch);
    const int digit = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int wide = m_table->fontMetrics().horizontalAdvance(QStringLiteral("类型类型"));
    m_table->setColumnWidth(AuditRowModel::Lines, std::max(digit * 10, wide));
    m_table->setColumnWidth(AuditRowModel::Kind, wide);
    m_table->setColumnWidth(AuditRowModel::Amount, digit * 12);
    m_table->setColumnWidth(AuditRowModel::Count, digit * 8);
    m_table->setColumnWidth(AuditRowModel::Sum, digit * 14);
    m_table->setColumnWidth(AuditRowModel::Doubts, wide * 4);

    connect(m_table, &QTableView::clicked, this, &AuditWindow::selectRow);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { selectRow(current); });

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("A标签_明细合计"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    auto* legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("A标签_明细图例"));
    QString legendText;
    const auto swatch = [&legendText](AuditKind kind, const QString& caption) {
        legendText += QStringLiteral(
            "<span style=\"background-color:%1; color:%2\">&nbsp;%3&nbsp;</span>&nbsp;&nbsp;")
                          .arg(backgroundOf(kind).name(), foregroundOf(kind).name(), caption);
    };
    swatch(AuditKind::Each, QStringLiteral("对 各 已计入"));
    swatch(AuditKind::NoNumber, QStringLiteral("无号 忽略 未计入"));
    swatch(AuditKind::BadAmount, QStringLiteral("错 金额有错"));
    swatch(AuditKind::Bracket, QStringLiteral("括号 已滤掉"));
    legendText += QStringLiteral("<span style=\"background-color:%1; color:#000000\">&nbsp;%2&nbsp;</span>")
                      .arg(doubtBackground().name(), QStringLiteral("疑问 可能读错"));
    legend->setText(legendText);

    m_doubts = new QListWidget(this);
    m_doubts->setObjectName(QStringLiteral("A列表框_明细疑问"));
    m_doubts->setMaximumHeight(m_doubts->fontMetrics().height() * 5 + 12);
    m_doubts->setWordWrap(false);
    m_doubts->hide();
    connect(m_doubts, &QListWidget::currentRowChanged, this, &AuditWindow::showDoubt);
    connect(m_doubts, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { showDoubt(m_doubts->row(item)); });

    // While a tally is held, the bookmaker decides here after reading its doubts.
    m_heldStrip = new QWidget(this);
    m_heldStrip->setObjectName(QStringLiteral("A分组_明细待定"));
    auto* heldText = new QLabel(QStringLiteral("这张单子还没有计入：看过下面的疑问后，选择计入或不计入；有建议的一处可以按建议改写后再统计。"), m_heldStrip);
    heldText->setObjectName(QStringLiteral("A标签_明细待定"));
    m_countButton = new QPushButton(QStringLiteral("计入"), m_heldStrip);
    m_countButton->setObjectName(QStringLiteral("A按钮_明细计入"));
    m_dropButton = new QPushButton(QStringLiteral("不计入"), m_heldStrip);
    m_dropButton->setObjectName(QStringLiteral("A按钮_明细不计入"));
    m_rewriteButton = new QPushButton(QStringLiteral("按建议改写"), m_heldStrip);
    m_rewriteButton->setObjectName(QStringLiteral("A按钮_明细改写"));
    m_rewriteButton->setToolTip(QStringLiteral("把选中的这一处改写成建议的写法，再统计一次"));
    auto* heldLayout = new QHBoxLayout(m_heldStrip);
    heldLayout->setContentsMargins(0, 0, 0, 0);
    heldLayout->addWidget(heldText, 1);
    heldLayout->addWidget(m_rewriteButton);
    heldLayout->addWidget(m_countButton);
    heldLayout->addWidget(m_dropButton);
    m_heldStrip->hide();
    connect(m_countButton, &QPushButton::clicked, this, [this] { endHold(true); });
    connect(m_dropButton, &QPushButton::clicked, this, [this] { endHold(false); });
    connect(m_rewriteButton, &QPushButton::clicked, this, [this] {
        const int doubt = m_doubts->currentRow();
        if (!m_holding || !m_audit || doubt < 0 || static_cast<std::size_t>(doubt) >= m_audit->doubts.size()
            || !m_audit->doubts[static_cast<std::size_t>(doubt)].rewrite)
            return;
        m_holding = false;
        m_heldStrip->hide();
        emit rewriteHeld(doubt);
    });

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_slip);
    split->addWidget(m_table);
    split->setChildrenCollapsible(false);
    split->setSizes({260, 300});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heldStrip);
    layout->addWidget(m_doubts);
    layout->addWidget(split, 1);
    layout->addWidget(m_summary);
    layout->addWidget(legend);
}

AuditWindow::~AuditWindow() = default;

void AuditWindow::showAudit(const TallyAudit& audit, const std::vector<Doubt>& doubts)
{
    present(prepareAudit(audit, slipFont(), doubts), false);
}

void AuditWindow::showPrepared(const std::shared_ptr<PreparedAudit>& prepared)
{
    present(prepared, false);
}

void AuditWindow::showHeldTally(const TallyAudit& audit, const std::vector<Doubt>& doubts)
{
    present(prepareAudit(audit, slipFont(), doubts), true);
}

void AuditWindow::present(const std::shared_ptr<PreparedAudit>& prepared, bool held)
{
    // A tally still held when another is shown was never counted.
    endHold(false);
    // The view owns the document from now on, and lets go of the one before.
    QTextDocument* document = prepared->document.release();
    document->setParent(m_slip);
    m_slip->setDocument(document);
    m_model->setAudit(prepared->shown);
    m_summary->setText(prepared->summary);
    m_audit = prepared->shown;

    {
        const QSignalBlocker quiet(m_doubts);
        m_doubts->clear();
        for (const QString& text : m_audit->doubtTexts) {
            auto* item = new QListWidgetItem(text, m_doubts);
            item->setBackground(doubtBackground());
            item->setForeground(QColor(Qt::black));
            item->setToolTip(text);
        }
    }
    m_doubts->setVisible(!m_audit->doubts.empty());
    m_holding = held;
    m_heldStrip->setVisible(held);
    if (held && !m_audit->doubts.empty())
        showDoubt(0);
}

void AuditWindow::endHold(bool count)
{
    if (!m_holding)
        return;
    m_holding = false;
    m_heldStrip->hide();
    if (count)
        emit countHeld();
    else
        emit dropHeld();
}

void AuditWindow::showDoubt(int index)
{
    if (!m_audit || index < 0 || static_cast<std::size_t>(index) >= m_audit->doubts.size())
        return;
    if (m_doubts->currentRow() != index) {
        const QSignalBlocker quiet(m_doubts);
        m_doubts->setCurrentRow(index);
    }
    m_rewriteButton->setEnabled(m_audit->doubts[static_cast<std::size_t>(index)].rewrite.has_value());
    const std::size_t row = m_audit->doubts[static_cast<std::size_t>(index)].row;
    if (row >= m_audit->rows.size())
        return;
    const QModelIndex cell = m_model->index(static_cast<int>(row), AuditRowModel::Source);
    m_table->scrollTo(cell);
    m_table->setCurrentIndex(cell);
    selectRow(cell);
}

void AuditWindow::closeEvent(QCloseEvent* event)
{
    endHold(false);
    QWidget::closeEvent(event);
}

QFont AuditWindow::slipFont() const
{
    return m_slip->font();
}

void AuditWindow::selectRow(const QModelIndex& index)
{
    if (!m_audit || !index.isValid())
        return;
    const ShownAudit::Span span = m_audit->spans[static_cast<std::size_t>(index.row())];
    // Anchored at the end, so that the view scrolls to where the row's text begins.
    QTextCursor cursor(m_slip->document());
    cursor.setPosition(span.end);
    cursor.setPosition(span.begin, QTextCursor::KeepAnchor);
    m_slip->setTextCursor(cursor);
    m_slip->centerCursor();
}

bool AuditWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slip->viewport() && event->type() == QEvent::ToolTip)
        return showToolTip(event);
    return QWidget::eventFilter(watched, event);
}

bool AuditWindow::showToolTip(QEvent* event)
{
    const auto* help = static_cast<QHelpEvent*>(event);
    const int at = characterAt(help->pos());
    const QString tip = at < 0 ? QString() : rowsAt(at);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, m_slip->viewport());
    return true;
}

QString AuditWindow::rowsAt(int position) const
{
    QString rows;
    if (m_audit) {
        m_audit->forEachOverlapping(position, position + 1, [&](int row) {
            rows += (rows.isEmpty() ? QString() : QStringLiteral("\n")) + m_audit->describeRow(row);
        });
    }
    return rows;
}

int AuditWindow::characterAt(QPoint point) const
{
    // The view gives the nearest gap between characters: the character under the point is the one
    // after that gap or the one before it, and neither when the point is beside the text.
    const QTextDocument* document = m_slip->document();
    const int nearest = m_slip->cursorForPosition(point).position();
    for (const int at : {nearest, nearest - 1}) {
        if (at < 0 || at >= document->characterCount() - 1)
            continue;
        const QChar character = document->characterAt(at);
        if (character == QChar::ParagraphSeparator || character == QChar::LineSeparator)
            continue;
        QTextCursor cursor(m_slip->document());
        cursor.setPosition(at);
        const QRect caret = m_slip->cursorRect(cursor);
        const int width = m_slip->fontMetrics().horizontalAdvance(character);
        if (point.y() >= caret.top() && point.y() <= caret.bottom() && point.x() >= caret.left()
            && point.x() < caret.left() + width)
            return at;
    }
    return -1;
}

} // namespace lorvane::ui
