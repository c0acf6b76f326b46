// The body of a text message as the send builder encodes it, by text length:
// up to 200 bytes the text goes plain, above it is compressed at level 6. The
// sending thread's compression stream is reused from message to message.

#include <benchmark/benchmark.h>

#include <string>

#include "wire/MessageCompression.h"

namespace {

std::string textOf(std::size_t length) {
    const std::string sentence = "Your prescription is ready for pickup at the branch store. ";
    std::string text;
    while (text.size() < length) text += sentence;
    text.resize(length);
    return text;
}

void BM_EncodeMessageBody(benchmark::State& state) {
    const std::string text = textOf(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        wire::MessageBody body = wire::encodeMessageBody(text);
        bytes += body.content.size();
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["wire_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncodeMessageBody)->Arg(200)->Arg(201)->Arg(2000)->Arg(20000);

}  // namespace
