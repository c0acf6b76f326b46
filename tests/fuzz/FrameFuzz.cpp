// Feeds arbitrary bytes, in chunks of varying size, through the connector
// link's frame splitter, then parses every frame as an envelope and its
// payload as an inner frame, unscrambling it when the envelope says so.

#include <cstddef>
#include <cstdint>
#include <string>

#include "MsgLite.pb.h"
#include "wire/FrameSplitter.h"
#include "wire/MsgLiteBuffer.h"
#include "wire/PayloadScrambler.h"

namespace {

class EnvelopeReader : public FrameSplitter::Sink {
public:
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        MsgLiteInner envelope;
        if (MsgLiteBuffer::Parse(&envelope, frame, length) != 0) return;
        std::string payload = envelope.protodata();
        if (envelope.protoencrypt() != 0 &&
            DecryptPayload(envelope.protodata(), envelope.protoencrypt(), kDefaultPayloadKey, payload) != 0) {
            return;
        }
        MsgLiteInner inner;
        MsgLiteBuffer::Parse(&inner, payload);
        MsgLiteBuffer again;
        MsgLiteBuffer::Serialize(&again, &envelope);
    }
    void onBeat() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t chunk = data[0] % 17 + 1;
    FrameSplitter splitter;
    EnvelopeReader reader;
    for (std::size_t at = 1; at < size; at += chunk) {
        std::size_t n = size - at < chunk ? size - at : chunk;
        if (!splitter.feed(data + at, n, reader)) break;
    }
    return 0;
}
