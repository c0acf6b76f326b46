// The colour parser that screens call for every colour they make, and the
// drag handling of a list with a pull-down header and a pull-up footer.
#include "app/ui/ColorConstants.h"
#include "app/ui/refresh/ScrollViewRefresh.h"

#include "platform/ui/UIScrollView.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ColorWithHexString(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColorConstants::colorWithHexString(" #2ac4fb\n"));
    }
}
BENCHMARK(BM_ColorWithHexString);

void BM_DragListWithRefreshViews(benchmark::State& state) {
    auto scroll = std::make_shared<platform::UIScrollView>(platform::CGRectMake(0, 0, 375, 600));
    scroll->setContentSize({375, 2000});
    refresh::addHeaderWithCallback(scroll, nullptr);
    refresh::addFooterWithCallback(scroll, nullptr);
    for (auto _ : state) {
        scroll->dragBy(0, 300);
        scroll->dragBy(0, -300);
    }
}
BENCHMARK(BM_DragListWithRefreshViews);

}  // namespace
