#include "wire/EnvelopePayload.h"

#include "wire/MsgLiteBuffer.h"
#include "wire/PayloadScrambler.h"
#include "wire/WireErrorCode.h"

namespace wire {

std::string frameOf(const google::protobuf::MessageLite& message) {
    MsgLiteBuffer buffer;
    if (MsgLiteBuffer::Serialize(&buffer, &message) != 0) return {};
    return buffer.str();
}

void setScrambledPayload(MsgLiteInner& envelope, const std::string& payload, std::string_view key) {
    std::uint32_t plainLength = 0;
    envelope.set_protodata(EncryptPayload(payload, key, plainLength));
    envelope.set_protoencrypt(plainLength);
}

std::optional<std::string> plainPayload(const MsgLiteInner& envelope, std::string_view key) {
    if (envelope.protoencrypt() == 0) return envelope.protodata();
    std::string plain;
    if (DecryptPayload(envelope.protodata(), envelope.protoencrypt(), key, plain) != 0) return std::nullopt;
    return plain;
}

int readPayload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner, std::string_view key) {
    std::optional<std::string> plain = plainPayload(envelope, key);
    if (!plain || MsgLiteBuffer::Parse(&inner, *plain) != 0) return static_cast<int>(rvcode::MESSAGE_CODEC_ERROR);
    return 0;
}

}  // namespace wire
