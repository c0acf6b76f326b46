// The conversation screen over a conversation of 10,000 stored messages:
// opening it (the first page read, laid out and its cells drawn), and
// scrolling back to its oldest page, one page of 15 at a time.

#include "bench/support/ScreenStage.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/chat/ChatMessageList.h"
#include "messaging/chat/ChatViewController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kMessages = 10000;
constexpr const char* kMember = "member01";

// The stage with the conversation stored.
struct Stage : ScreenStage {
    // Opens the store of clerk01 and fills it once; the iterations of a benchmark then share the
    // same conversation.
    Stage() : ScreenStage("chat") {
        DeviceDBHelper::sharedInstance().openDataBasePath("clerk01");
        std::vector<std::shared_ptr<RVMessage>> messages;
        for (int i = 0; i < kMessages; ++i) {
            auto message = std::make_shared<RVMessage>();
            message->sessionId = kMember;
            message->messageId = "m" + std::to_string(i);
            // Two of three messages are received: 0 and 3 are sent by clerk01, 1 and 2 come from
            // the member.
            const bool received = i % 3 != 0;
            message->from = received ? kMember : "clerk01";
            message->to = received ? "clerk01" : kMember;
            // Messages lie 61 seconds apart with rising times, so the 10,000 of them span about
            // seven days and their order is definite.
            message->timestamp = std::to_string(1'700'000'000'000 + 61'000LL * i);
            message->messageState = received ? RVMessage::kReceived : RVMessage::kSent;
            // Messages 7, 17, 27 and so on are voice notes, 1,000 in all, so pages mix both kinds
            // of body.
            if (i % 10 == 7)
                message->messageBody = std::make_shared<RVVoiceMessageBody>("", "note" + std::to_string(i) + ".amr");
            else
                message->messageBody = std::make_shared<RVTextMessageBody>(
                    "今天血糖7.2，需要调整用药吗？请问饭后多久测量比较准确 " + std::to_string(i));
            messages.push_back(message);
        }
        DeviceDBHelper::sharedInstance().addMessages(messages);
    }
    // Pushes without animation and settles before returning, so the caller's timing covers layout
    // and drawing and not just the push.
    std::shared_ptr<ChatViewController> open() {
        auto chat = ChatViewController::initWithData({{"patientName", "张三"}, {"voipAccount", kMember}});
        navigation->pushViewController(chat, false);
        driver.settle();
        return chat;
    }
    // Back to the root, so that the next open starts from a new controller on the same stack.
    void close() {
        navigation->popToRootViewControllerAnimated(false);
        driver.settle();
    }
};

void BM_OpenConversationOf10000(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        auto chat = stage.open();
        benchmark::DoNotOptimize(chat->tableView()->visibleCells().size());
        state.PauseTiming();
        // The list holds one entry more than a page while older messages remain: a null entry at
        // the front, which the scrolling benchmark below uses as its sign to go on. The check runs
        // with the timer paused.
        if (chat->messageArray().size() != ChatMessageList::kPageSize + 1) state.SkipWithError("not one page");
        stage.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenConversationOf10000)->Unit(benchmark::kMillisecond);

// Every page back to the oldest: the mean time of a page, the slowest, and
// the oldest (the list then holds all 10,000 rows).
void BM_ScrollToTheOldestPage(benchmark::State& state) {
    Stage stage;
    // These four gather over all iterations, so the mean and the slowest page are taken from every
    // scroll, while the last value is from the final one.
    double pages = 0;
    double seconds = 0;
    double slowest = 0;
    double last = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto chat = stage.open();
        state.ResumeTiming();
        // A null front entry means there is more history. After the first 15 messages 9,985
        // remain, which takes about 666 loads; the loop ends when a real message stands in front.
        while (!chat->messageArray().empty() && !chat->messageArray().front()) {
            // The framework times the whole scroll, so single pages need a clock of their own.
            // Settling is included, as the new rows are drawn there.
            const auto start = std::chrono::steady_clock::now();
            chat->messageList()->loadMoreMessage();
            stage.driver.settle();
            const double page = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds += page;
            slowest = std::max(slowest, page);
            last = page;
            ++pages;
        }
        state.PauseTiming();
        // The null entry is gone by now, so the count is exact, without the extra one of the
        // opening page.
        if (chat->messageArray().size() != kMessages) state.SkipWithError("the history did not load whole");
        stage.close();
        state.ResumeTiming();
    }
    // Guards the division in case no page was loaded.
    state.counters["ms_per_page"] = pages > 0 ? 1000 * seconds / pages : 0;
    state.counters["slowest_page_ms"] = 1000 * slowest;
    state.counters["oldest_page_ms"] = 1000 * last;
}
BENCHMARK(BM_ScrollToTheOldestPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
