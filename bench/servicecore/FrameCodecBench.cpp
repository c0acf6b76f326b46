// Encoding and decoding of a send-message envelope inside its frame, on one
// core. The inner payload is built by hand with the size and field layout of
// a typical text message (sender, receiver, message type, text, user data,
// timestamp).

#include <benchmark/benchmark.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <string>

#include "MsgLite.pb.h"
#include "servicecore/source/MsgLiteBuffer.h"

namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;

std::string typicalTextMessageFrame() {
    std::string inner;
    {
        StringOutputStream stream(&inner);
        CodedOutputStream out(&stream);
        auto text = [&out](std::uint32_t field, const std::string& value) {
            out.WriteTag(field << 3 | 2);
            out.WriteVarint32(static_cast<std::uint32_t>(value.size()));
            out.WriteString(value);
        };
        text(1, "staff_13800138000");
        text(2, "member_20931");
        out.WriteTag(3 << 3);
        out.WriteVarint32(1);
        text(4, "Your prescription is ready for pickup at the branch store. Please bring your member card.");
        text(5, R"({"headImg":"https://img.example.invalid/h/20931.jpg","name":"Li Wei","userId":"20931",)"
                R"("tel":"13800138000","time":1765900000000})");
        out.WriteTag(6 << 3);
        out.WriteVarint64(1765900000000ULL);
    }
    std::string frame;
    {
        StringOutputStream stream(&frame);
        CodedOutputStream out(&stream);
        out.WriteVarint32(static_cast<std::uint32_t>(inner.size()));
        out.WriteString(inner);
    }
    return frame;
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
        envelope.set_protoclientno(++clientNo);
        if (MsgLiteBuffer::Serialize(&buffer, &envelope) != 0) state.SkipWithError("serialize");

        MsgLiteInner parsed;
        if (MsgLiteBuffer::Parse(&parsed, buffer.data(), buffer.size()) != 0) state.SkipWithError("parse");
        const std::string& data = parsed.protodata();
        CodedInputStream inner(reinterpret_cast<const std::uint8_t*>(data.data()), static_cast<int>(data.size()));
        std::uint32_t innerLength = 0;
        if (!inner.ReadVarint32(&innerLength) || !inner.Skip(static_cast<int>(innerLength))) {
            state.SkipWithError("inner frame");
        }
        benchmark::DoNotOptimize(parsed.protoclientno());
        bytes += buffer.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["frame_bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_SendMessageFrameRoundTrip);

}  // namespace
