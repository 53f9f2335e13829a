// The tally command and the start-up through the real window, on the offscreen platform.

#include "net/qt_update_network.h"
#include "support/fakes.h"
#include "support/slip_generator.h"
#include "tally/tally_engine.h"
#include "text/gbk.h"
#include "ui/audit_window.h"
#include "ui/book_model.h"
#include "ui/clipboard.h"
#include "ui/gbk_bridge.h"
#include "ui/main_window.h"
#include "ui/tally_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace lorvane {
namespace {

struct Window {
    Window()
        : window(
            ui::WindowServices{prompter, input, clock, clipboard, network, starter, "Voktolm"}, dir.path())
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            throw std::runtime_error("window not exposed");
    }

    template <typename Control> Control* control(const QString& name)
    {
        return window.findChild<Control*>(name);
    }

    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    test::ScriptedInput input;
    test::FixedClock clock;
    ui::SystemClipboard clipboard;
    net::QtUpdateNetwork network; // no server is set, so nothing is fetched
    test::RecordingStarter starter;
    ui::MainWindow window;
};

// From the click on 统计 to the board, the total and the slip box updated and painted, for a
// chat slip of state.range(0) bytes, with the notice answered at once.
void BM_TallyClickToBoard(benchmark::State& state)
{
    Window w;
    const QString slip = ui::multiLineFromGbk(bench::realisticSlip(static_cast<std::size_t>(state.range(0))));
    auto* slipBox = w.control<QPlainTextEdit>(QStringLiteral("A编辑框_单子"));
    auto* tally = w.control<QPushButton>(QStringLiteral("A超级按钮_统计"));
    auto* clearAll = w.control<QPushButton>(QStringLiteral("A超级按钮_全清"));
    auto* total = w.control<QLabel>(QStringLiteral("A标签_总金额"));
    auto* page = w.window.findChild<ui::TallyPage*>();

    for (auto _ : state) {
        state.PauseTiming();
        clearAll->click();
        slipBox->setPlainText(slip);
        QCoreApplication::processEvents();
        w.prompter.messages.clear();
        state.ResumeTiming();

        QSignalSpy finished(page, &ui::TallyPage::tallyFinished);
        QTest::mouseClick(tally, Qt::LeftButton);
        // The tally runs beside the window; it is done once its outcome is applied.
        if (!finished.wait(60000))
            state.SkipWithError("the tally did not finish");
        QCoreApplication::processEvents();
    }
    state.counters["messages"] = static_cast<double>(w.prompter.messages.size());
    state.counters["total"] = total->text().toDouble();
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TallyClickToBoard)->Arg(4096)->Unit(benchmark::kMillisecond);

// The audit of a chat slip of state.range(0) bytes: laid out and coloured (for a long slip beside
// the window), then shown and painted on the window's thread.
TallyAudit auditOf(const benchmark::State& state)
{
    const Text slip = bench::realisticSlip(static_cast<std::size_t>(state.range(0)));
    BetLedger ledger;
    TallyAudit audit;
    (void)TallyEngine().run(slip, gbkText("号.数.码.买.下.压"), true, ledger, FixedZodiacYear, &audit);
    return audit;
}

void BM_AuditPrepared(benchmark::State& state)
{
    const TallyAudit audit = auditOf(state);
    ui::AuditWindow window;
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::prepareAudit(audit, window.slipFont()));
    state.counters["rows"] = static_cast<double>(audit.rows.size());
}
BENCHMARK(BM_AuditPrepared)->Arg(16 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_AuditWindowShown(benchmark::State& state)
{
    const TallyAudit audit = auditOf(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<ui::AuditWindow>();
        window->resize(800, 600);
        const std::shared_ptr<ui::PreparedAudit> prepared = ui::prepareAudit(audit, window->slipFont());
        state.ResumeTiming();
        window->showPrepared(prepared);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the audit window was not shown");
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(audit.rows.size());
}
BENCHMARK(BM_AuditWindowShown)->Arg(16 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// An open audit window taking the next tally's audit in place of the last one, which it lets go.
void BM_AuditWindowRefreshed(benchmark::State& state)
{
    const TallyAudit audit = auditOf(state);
    ui::AuditWindow window;
    window.resize(800, 600);
    window.showPrepared(ui::prepareAudit(audit, window.slipFont()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the audit window was not shown");
    for (auto _ : state) {
        state.PauseTiming();
        const std::shared_ptr<ui::PreparedAudit> next = ui::prepareAudit(audit, window.slipFont());
        state.ResumeTiming();
        window.showPrepared(next);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_AuditWindowRefreshed)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// From a chat message copied in another program to its slip shown in the box and its sender
// selected and painted, with 监听剪贴板 on and state.range(0) customers in the book. The senders
// take turns, so that each copy is a new text.
void BM_ClipboardToSlipShown(benchmark::State& state)
{
    Window w;
    auto* book = w.window.findChild<ui::BookModel*>();
    const auto customers = static_cast<int>(state.range(0));
    for (int i = 0; i < customers; ++i)
        (void)book->addCustomer(utf8ToGbk("客" + std::to_string(i)));
    // The clipboard outlives the window: a message an earlier run left there is not new.
    QGuiApplication::clipboard()->clear();
    w.control<QCheckBox>(QStringLiteral("A选择框_监听剪贴板"))->click();
    auto* slipBox = w.control<QPlainTextEdit>(QStringLiteral("A编辑框_单子"));
    auto* clearSlip = w.control<QPushButton>(QStringLiteral("A超级按钮_清单"));
    auto* list = w.control<QListWidget>(QStringLiteral("A列表框_用户"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QStringList messages{QStringLiteral("客%1：\n鼠各10 07=50").arg(customers / 2),
        QStringLiteral("客%1 21:03\n龙马各20").arg(customers - 1)};
    const QStringList bets{QStringLiteral("鼠各10 07=50"), QStringLiteral("龙马各20")};
    std::size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearSlip->click();
        QCoreApplication::processEvents();
        const QString& message = messages[static_cast<qsizetype>(turn % 2)];
        state.ResumeTiming();

        clipboard->setText(message);
        QCoreApplication::processEvents();

        state.PauseTiming();
        const bool shown = slipBox->toPlainText() == bets[static_cast<qsizetype>(turn % 2)]
            && list->currentItem() != nullptr && message.startsWith(list->currentItem()->text());
        if (!shown) {
            const std::string why = ("the slip did not come in for its sender: " + slipBox->toPlainText()
                + QStringLiteral(" / ") + (list->currentItem() != nullptr ? list->currentItem()->text() : QString()))
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        ++turn;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClipboardToSlipShown)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// From creating the window (settings file present) to the window shown on screen.
void BM_StartUpToShownWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    test::ScriptedInput input;
    test::FixedClock clock;
    ui::SystemClipboard clipboard;
    net::QtUpdateNetwork network;
    test::RecordingStarter starter;
    for (auto _ : state) {
        const ui::WindowServices services{prompter, input, clock, clipboard, network, starter, "Voktolm"};
        auto window = std::make_unique<ui::MainWindow>(services, dir.path());
        window->show();
        benchmark::DoNotOptimize(QTest::qWaitForWindowExposed(window.get()));
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lorvane

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
