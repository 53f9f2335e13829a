// Closing a draw of 10,000 customers, each with an amount on every number: one transaction that
// writes the draw, a line and a journal entry per customer and empties every board. On the file
// book, and on a PostgreSQL server when LORVANE_TEST_PG names one (./scripts/pg-test-server.sh
// start DIR prints one). Each close is taken back between iterations, untimed, so every iteration
// closes the same full book.

#include "customers/file_book.h"
#include "customers/pq.h"
#include "customers/server_book.h"
#include "support/book_image.h"
#include "text/gbk.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace lorvane {
namespace {

constexpr int Customers = 10000;

BookImage fullBook()
{
    return bench::customersWithFigures(Customers, 145);
}

void closeAndTakeBack(benchmark::State& state, BookStore& book)
{
    int draw = 0;
    for (auto _ : state) {
        const Text name = integerToText(++draw);
        const Outcome<DrawRecord> closed
            = book.closeDraw(DrawRequest{name, 18, 40, LocalTime{2026, 12, 18, 21, 0, 0}, std::nullopt, 1000});
        state.PauseTiming();
        if (!closed || !book.undoClose(name, LocalTime{2026, 12, 18, 21, 1, 0}))
            state.SkipWithError("the close or its undo failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Customers);
}

void BM_FileBookCloseDraw10000(benchmark::State& state)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("lorvane-draw-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        FileBook book;
        if (!book.openAt((folder / "TolmUser.db").string()) || !book.writeImage(fullBook())) {
            state.SkipWithError("cannot write the bench book");
        } else {
            closeAndTakeBack(state, book);
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FileBookCloseDraw10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ServerBookCloseDraw10000(benchmark::State& state)
{
    const char* server = std::getenv("LORVANE_TEST_PG");
    if (!server) {
        state.SkipWithError("LORVANE_TEST_PG names no server");
        for (auto _ : state) {
        }
        return;
    }
    const std::string name = "lorvane_draw_bench" + std::to_string(::getpid());
    pq::Connection(server).execute(("CREATE DATABASE " + name).c_str());
    {
        ServerBook book;
        const std::string conninfo = std::string(server) + " dbname=" + name;
        if (!initialiseServerBook(conninfo) || !book.open(conninfo) || !book.writeImage(fullBook()))
            state.SkipWithError("cannot write the bench book");
        else
            closeAndTakeBack(state, book);
    }
    pq::Connection(server).execute(("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)").c_str());
}
BENCHMARK(BM_ServerBookCloseDraw10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace lorvane
