// Feeds arbitrary bytes to the call layer's reading of call frames and of
// the session descriptions they carry: as a whole received frame, as the
// call event inside a well-formed envelope of type 127, and as a carried
// session description, which, when it converts, converts back and writes
// its text form. A call message taken carries the frame's own call id,
// whatever its length.

#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "CallEventData.pb.h"
#include "MsgLite.pb.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/call/RVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The call event payload as the service pushes it: its length, then the bytes.
std::string lengthPrefixed(const std::uint8_t* data, std::size_t size) {
    std::string prefix;
    for (std::size_t length = size;; length >>= 7) {
        const auto low = static_cast<char>(length & 0x7F);
        if (length < 0x80) {
            prefix += low;
            break;
        }
        prefix += static_cast<char>(low | 0x80);
    }
    return prefix + std::string(reinterpret_cast<const char*>(data), size);
}

void decodeFrame(const std::uint8_t* bytes, std::size_t size) {
    RVcallProtobufLayer layer;
    const int result = layer.DecodeCallFrame(bytes, size);
    fuzz::require(result == 0 || result == RVcallProtobufLayer::kCodecFailed);
    if (!layer.HasEvent()) return;
    MsgLiteInner envelope;
    CallEventDataInner event;
    fuzz::require(MsgLiteBuffer::Parse(&envelope, bytes, size) == 0 &&
                  MsgLiteBuffer::Parse(&event, envelope.protodata()) == 0);
    fuzz::require(layer.m_CallMsg.m_Callid == event.callid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A message missing required fields is refused with a line on standard error each time.
    static const bool quiet = (google::protobuf::SetLogHandler([](google::protobuf::LogLevel, const char*, int,
                                                                  const std::string&) {}),
                               true);
    (void)quiet;
    decodeFrame(data, size);

    MsgLiteInner envelope;
    envelope.set_prototype(127);
    envelope.set_protodata(lengthPrefixed(data, size));
    MsgLiteBuffer frame;
    if (MsgLiteBuffer::Serialize(&frame, &envelope) == 0) {
        const std::string bytes = frame.str();
        decodeFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    SessionDesProtocolInner carried;
    if (!carried.ParseFromArray(data, static_cast<int>(size))) return 0;
    SdpSession description;
    if (RVcallProtobufLayer::ProtobufToSdp(carried, description) != 0) return 0;
    SessionDesProtocolInner back;
    RVcallProtobufLayer::SdpToProtobuf(&description, &back);
    [[maybe_unused]] const std::string text = description.encode();
    return 0;
}
