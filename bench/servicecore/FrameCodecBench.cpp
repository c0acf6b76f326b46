// Encoding and decoding of a send-message envelope inside its frame, on one
// core. The inner payload is the send request of a typical text message
// (receiver, text, user data) as the message builder fills it.

#include <benchmark/benchmark.h>

#include <google/protobuf/io/coded_stream.h>
#include <string>

#include "MsgLite.pb.h"
#include "SendMsg.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "wire/MessageDelivery.h"

namespace {

using google::protobuf::io::CodedInputStream;

// Called once, before the timed loop, so building the inner request is not part of the
// measurement. The result is the serialized request with its frame, ready to be used as the
// envelope's payload.
std::string typicalTextMessageFrame() {
    wire::OutgoingMessage message;
    message.receiver = "member_20931";
    message.text = "Your prescription is ready for pickup at the branch store. Please bring your member card.";
    message.userData = R"({"headImg":"https://img.example.invalid/h/20931.jpg","name":"Li Wei","userId":"20931",)"
                       R"("tel":"13800138000","time":1765900000000})";
    SendMsgInner request;
    wire::fillSendMsg(request, message);
    MsgLiteBuffer frame;
    MsgLiteBuffer::Serialize(&frame, &request);
    return frame.str();
}

void BM_SendMessageFrameRoundTrip(benchmark::State& state) {
    const std::string protodata = typicalTextMessageFrame();
    MsgLiteBuffer buffer;
    std::uint32_t clientNo = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        MsgLiteInner envelope;
        envelope.set_prototype(29);
        envelope.set_protodata(protodata);
        // The number changes on every round, so successive envelopes differ while the payload
        // stays the same.
        envelope.set_protoclientno(++clientNo);
        if (MsgLiteBuffer::Serialize(&buffer, &envelope) != 0) state.SkipWithError("serialize");

        MsgLiteInner parsed;
        if (MsgLiteBuffer::Parse(&parsed, buffer.data(), buffer.size()) != 0) state.SkipWithError("parse");
        const std::string& data = parsed.protodata();
        CodedInputStream inner(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()));
        std::uint32_t innerLength = 0;
        // Reads the payload's length prefix and steps over that many bytes without decoding the
        // request itself. Skip fails when the prefix promises more than is there, for example 150
        // bytes with only 149 left.
        if (!inner.ReadVarint32(&innerLength) || !inner.Skip(static_cast<int>(innerLength))) {
            state.SkipWithError("inner frame");
        }
        // Keeps the compiler from discarding the parsed number as unused.
        benchmark::DoNotOptimize(parsed.protoclientno());
        // Summed per round from the actual frame size, so the byte rate stays right if frames
        // differ in length. The frame_bytes counter below shows only the last frame.
        bytes += buffer.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["frame_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_SendMessageFrameRoundTrip);

}  // namespace
