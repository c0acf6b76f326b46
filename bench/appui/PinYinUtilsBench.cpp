// Pinyin of drug and member names: the drug search keyword and the sort key
// of member and drug lists.
#include "app/ui/util/PinYinUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void BM_ToPinyin(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(PinYinUtils::toPinyin("阿莫西林胶囊"));
    }
}
BENCHMARK(BM_ToPinyin);

void BM_GetInitialsOfDrugName(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(PinYinUtils::getInitials("阿莫西林胶囊", true));
    }
}
BENCHMARK(BM_GetInitialsOfDrugName);

// Sorting a list of names by their pinyin, one pinyin per name.
void BM_SortNamesByPinyin(benchmark::State& state) {
    const std::vector<std::string> syllables = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    std::vector<std::string> names;
    for (int i = 0; i < state.range(0); ++i) {
        names.push_back(syllables[i % 10] + syllables[(i / 10) % 10] + syllables[(i / 100) % 10]);
    }
    for (auto _ : state) {
        std::vector<std::pair<std::string, const std::string*>> keyed;
        keyed.reserve(names.size());
        for (const auto& name : names) {
            keyed.emplace_back(PinYinUtils::toPinyin(name), &name);
        }
        std::sort(keyed.begin(), keyed.end());
        benchmark::DoNotOptimize(keyed.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortNamesByPinyin)->Arg(1000);

}  // namespace
