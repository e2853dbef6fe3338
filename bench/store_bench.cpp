// Construction of a store instance on an existing store (every theme
// application makes one). Target: median <= 2 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "core/store/app_manager.h"
#include "core/util/log.h"

static void BM_StoreConstruction(benchmark::State& state) {
    char dir[] = "/tmp/lumora_bench_XXXXXX";
    setenv("APPDATA", mkdtemp(dir), 1);
    lumora::set_log_sink([](const std::string&) {});
    { lumora::AppManager create; }
    for (auto _ : state) {
        lumora::AppManager store;
        benchmark::DoNotOptimize(store.conn);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreConstruction)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
