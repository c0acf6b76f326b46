// One full paint of a busy screen at the phone's 750 x 1334 pixels (375 x
// 667 points at scale 2), on the calling thread: the member home (its grid
// of nine functions with their icons) and the conversation with 30 messages.
// Target: 8 ms or less a paint. The peers in the same run: the check that
// finds nothing changed (the digest walk the window makes after each turn
// of the main loop), and the terminal's text of the same screen.

#include "app/members/MemberMainVC.h"
#include "app/ui/LoadingView.h"
#include "bench/support/ScreenStage.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/chat/ChatViewController.h"
#include "platform/ui/render/ScreenImage.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kMember = "member01";

// The stage with one of the two busy screens shown.
struct Stage : ScreenStage {
    Stage() : ScreenStage("render") {}

    void showMemberHome() {
        auto member = std::make_shared<MemberMainVC>();
        member->memberUserName = "13900000001";
        navigation->pushViewController(member, false);
        driver.settle();
        member->labelMemberName->setText("张三丰（用户1）");
        member->labelEmployeeName->setText("药师：李四");
        LoadingView::shareInstance()->hideView();
        driver.settle();
    }
    void showChatOf30() {
        DeviceDBHelper::sharedInstance().openDataBasePath("clerk01");
        std::vector<std::shared_ptr<RVMessage>> messages;
        for (int i = 0; i < 30; ++i) {
            auto message = std::make_shared<RVMessage>();
            message->sessionId = kMember;
            message->messageId = "m" + std::to_string(i);
            const bool received = i % 3 != 0;
            message->from = received ? kMember : "clerk01";
            message->to = received ? "clerk01" : kMember;
            message->timestamp = std::to_string(1'700'000'000'000 + 61'000LL * i);
            message->messageState = received ? RVMessage::kReceived : RVMessage::kSent;
            message->messageBody = std::make_shared<RVTextMessageBody>(
                "今天血糖7.2，需要调整用药吗？请问饭后多久测量比较准确 " + std::to_string(i));
            messages.push_back(message);
        }
        DeviceDBHelper::sharedInstance().addMessages(messages);
        navigation->pushViewController(
            ChatViewController::initWithData({{"patientName", "张三"}, {"voipAccount", kMember}}), false);
        driver.settle();
    }
};

template <typename Show>
void paintEach(benchmark::State& state, Show show) {
    Stage stage;
    (stage.*show)();
    platform::render::ScreenImage image(2);
    image.paint(*stage.window);  // the pictures' pixels are converted once
    for (auto _ : state) image.paint(*stage.window);
    state.counters["pixels"] = image.pixelWidth() * image.pixelHeight();
}

template <typename Show>
void checkUnchanged(benchmark::State& state, Show show) {
    Stage stage;
    (stage.*show)();
    platform::render::ScreenImage image(2);
    image.update(*stage.window);
    for (auto _ : state) {
        if (image.update(*stage.window)) state.SkipWithError("painted again without a change");
    }
}

template <typename Show>
void terminalText(benchmark::State& state, Show show) {
    Stage stage;
    (stage.*show)();
    for (auto _ : state) benchmark::DoNotOptimize(stage.driver.screenText(true));
}

void BM_PaintMemberHome(benchmark::State& state) { paintEach(state, &Stage::showMemberHome); }
void BM_PaintChatOf30(benchmark::State& state) { paintEach(state, &Stage::showChatOf30); }
void BM_UnchangedMemberHome(benchmark::State& state) { checkUnchanged(state, &Stage::showMemberHome); }
void BM_UnchangedChatOf30(benchmark::State& state) { checkUnchanged(state, &Stage::showChatOf30); }
void BM_TerminalTextMemberHome(benchmark::State& state) { terminalText(state, &Stage::showMemberHome); }
void BM_TerminalTextChatOf30(benchmark::State& state) { terminalText(state, &Stage::showChatOf30); }

BENCHMARK(BM_PaintMemberHome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintChatOf30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedMemberHome)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedChatOf30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalTextMemberHome)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalTextChatOf30)->Unit(benchmark::kMicrosecond);

}  // namespace
