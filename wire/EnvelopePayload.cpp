/*
 * Wraps inner messages into envelopes and takes them out again, with protoencrypt as the switch: 0
 * means protodata is plain, any other value is the plain length needed to unscramble it.
 * readPayload builds on plainPayload, while routeOf reads only the varint fields of a frame.
 */
#include "wire/EnvelopePayload.h"

#include "wire/MsgLiteBuffer.h"
#include "wire/PayloadScrambler.h"
#include "wire/WireErrorCode.h"

#include <algorithm>
#include <array>

namespace wire {

std::string frameOf(const google::protobuf::MessageLite& message) {
    MsgLiteBuffer buffer;
    if (MsgLiteBuffer::Serialize(&buffer, &message) != 0) return {};
    return buffer.str();
}

void setScrambledPayload(MsgLiteInner& envelope, const std::string& payload, std::string_view key) {
    std::uint32_t plainLength = 0;
    // EncryptPayload sets plainLength, so it must run before the length is stored.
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
    // A failed unscrambling and a failed parse give the same code, so callers cannot tell them
    // apart.
    if (!plain || MsgLiteBuffer::Parse(&inner, *plain) != 0) return static_cast<int>(rvcode::MESSAGE_CODEC_ERROR);
    return 0;
}

std::optional<EnvelopeRoute> routeOf(const std::uint8_t* frame, std::size_t length) {
    constexpr int kType = MsgLiteInner::kPrototypeFieldNumber;
    constexpr int kClientNo = MsgLiteInner::kProtoclientnoFieldNumber;
    std::array<std::optional<std::uint64_t>, std::max(kType, kClientNo) + 1> fields;
    if (MsgLiteBuffer::ParseVarints(frame, length, fields) != 0) return std::nullopt;
    // A uint32 field keeps the low 32 bits of a longer varint, as the parser does.
    EnvelopeRoute route;
    // A missing type becomes 0, while a missing clientNo stays empty and so differs from a sent 0.
    route.type = static_cast<std::uint32_t>(fields[kType].value_or(0));
    if (fields[kClientNo]) route.clientNo = static_cast<std::uint32_t>(*fields[kClientNo]);
    return route;
}

}  // namespace wire
