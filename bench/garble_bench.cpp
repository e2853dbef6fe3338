// is_text_garbled on a page of 100,000 characters, the test every PDF page
// passes before it is shown. Target: <= 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "core/document/text_garble.h"

namespace {

// 0: English prose with curly quotes (every rule runs, none fires);
// 1: Devanagari prose (only the last rule fires).
std::string page(int kind) {
    const std::string unit =
        kind == 0 ? "It\u2019s a \u201cquiet\u201d page of plain prose, 42 lines long. "
                  : "\u092F\u0939 \u090F\u0915 \u092A\u0943\u0937\u094D\u0920 \u0939\u0948\u0964 ";
    std::string text;
    size_t code_points = 0;
    while (code_points < 100000) {
        text += unit;
        for (unsigned char c : unit)
            code_points += (c & 0xC0) != 0x80;
    }
    return text;
}

void BM_IsTextGarbled(benchmark::State& state) {
    const std::string text = page(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lumora::is_text_garbled(text));
}
BENCHMARK(BM_IsTextGarbled)
    ->ArgName("devanagari")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
