// Character-counted slicing and the password digest.
#include "app/ui/util/StringUtils.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SubstringTo(benchmark::State& state) {
    for (auto _ : state) {
        // Ten characters of 3 bytes each: all boundaries are found before the cut at byte 12.
        benchmark::DoNotOptimize(String::substringTo("药店会员慢病健康管家", 4));
    }
}
BENCHMARK(BM_SubstringTo);

void BM_Md5(benchmark::State& state) {
    for (auto _ : state) {
        // Eight bytes fit into a single MD5 block.
        benchmark::DoNotOptimize(String::md5("27935184"));
    }
}
BENCHMARK(BM_Md5);

}  // namespace
