// The tally command and the start-up through the real window, on the offscreen platform.

#include "net/qt_update_network.h"
#include "support/fakes.h"
#include "support/slip_generator.h"
#include "ui/clipboard.h"
#include "ui/gbk_bridge.h"
#include "ui/main_window.h"
#include "ui/tally_page.h"

#include <QApplication>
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
