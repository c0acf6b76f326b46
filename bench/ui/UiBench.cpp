// Costs of the view layer on the paths every screen takes: measuring text,
// scrolling a long table with cell reuse, and reading a screen as text.
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

void BM_BoundingRectOfANotice(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "门店通知：本周六 9:00 开展慢病健康讲座。";
    auto font = UIFont::systemFontOfSize(14);
    // A height of 1e6 is far more than twenty short sentences need, so in practice the 345-point
    // width alone shapes the result.
    for (auto _ : state) benchmark::DoNotOptimize(TextMeasure::boundingRect(text, {345, 1e6}, *font));
}
BENCHMARK(BM_BoundingRectOfANotice);

class ManyRows : public UITableViewDataSource {
public:
    int numberOfRowsInSection(UITableView&, int) override { return 1000; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, NSIndexPath path) override {
        // A reused cell still carries the text of the row it showed before, so the text is set on
        // each call.
        auto cell = table.dequeueReusableCellWithIdentifier("row", path);
        cell->textLabel()->setText("会员 " + std::to_string(path.row));
        return cell;
    }
};

void BM_ScrollAThousandRowTable(benchmark::State& state) {
    auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 603));
    auto rows = std::make_shared<ManyRows>();
    table->registerClass("row", [](const std::string& id) {
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, id);
    });
    table->setDataSource(rows);
    // The first load happens here, before the timed loop.
    table->reloadData();
    for (auto _ : state) {
        // Steps of 300 points are shorter than the 603-point table, so neighbouring positions
        // share 303 points: some rows stay on screen while others leave it and free their cells
        // for reuse.
        for (CGFloat y = 0; y < table->contentSize().height - 603; y += 300) {
            table->setContentOffset({0, y});
            table->layoutIfNeeded();
        }
        // Back to the top, so that each iteration scrolls the same way from the same offset.
        table->setContentOffset({0, 0});
        table->layoutIfNeeded();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ScrollAThousandRowTable);

void BM_RenderAScreenOfHundredLabels(benchmark::State& state) {
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    auto screen = std::make_shared<UIView>(window->bounds());
    window->addSubview(screen);
    for (int i = 0; i < 100; ++i) {
        // Four columns by 25 rows. The last label, i = 99, stands at x = 3 * 90 = 270 and y = 24 *
        // 26 = 624; its far corner is (360, 644), so all hundred lie within the 375 x 667 window.
        auto label = std::make_shared<UILabel>(CGRectMake((i % 4) * 90, (i / 4) * 26, 90, 20));
        label->setText("标签 " + std::to_string(i));
        screen->addSubview(label);
    }
    for (auto _ : state) benchmark::DoNotOptimize(ScreenRenderer::render(*window, true));
}
BENCHMARK(BM_RenderAScreenOfHundredLabels);

}  // namespace
