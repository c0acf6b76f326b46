/*
 * Turns inner messages into queued requests, and received envelopes back into inner messages. On
 * the way out a message is serialised first, scrambled if its frame asks for that, and handed to
 * the manager together with the envelope options. On the way in the readers differ in what they
 * look at before parsing: one unscrambles, the other two go by the envelope's code.
 */
#include "servicecore/source/RequestFrames.h"

#include "MsgLite.pb.h"
#include "servicecore/source/CoreEncryption.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/dravikinterface.h"
#include "wire/EnvelopePayload.h"
#include "wire/MsgLiteBuffer.h"
#include "wire/PayloadScrambler.h"

int queue_request(RVserviceManage& manage, std::uint32_t& clientNo, const google::protobuf::MessageLite& inner,
                  const RequestFrame& frame) {
    MsgLiteBuffer innerFrame;
    if (MsgLiteBuffer::Serialize(&innerFrame, &inner) != 0) return rvcode::result(rvcode::MESSAGE_CODEC_ERROR);
    EnvelopeOptions options;
    options.atHead = frame.atHead;
    options.token = frame.token;
    int result;
    if (frame.scramble) {
        // Has to come before the send step: options.protoencrypt passes through this call and then
        // travels with the options, and read_payload takes a value other than 0 as the sign of a
        // scrambled payload.
        std::string scrambled = EncryptPayload(innerFrame.str(), payload_key(), options.protoencrypt);
        RV_TRACE("%s, AES_Encrypt_1 destlen=%zu,sourlen=%u\r\n", frame.traceName, scrambled.size(),
                 options.protoencrypt);
        result = manage.AsynSendProtoData(clientNo, frame.type, reinterpret_cast<const std::uint8_t*>(scrambled.data()),
                                          scrambled.size(), options);
    } else {
        result = manage.AsynSendProtoData(clientNo, frame.type, innerFrame.data(), innerFrame.size(), options);
    }
    // Both branches end here, after the send step has returned. Only the copy in options is wiped;
    // frame is const and keeps its token.
    wipe_text(options.token);
    return result;
}

int send_request(RVserviceManage& manage, std::uint32_t& clientNo, const google::protobuf::MessageLite& inner,
                 std::uint32_t type, const char* traceName, bool atHead) {
    RequestFrame frame;
    frame.type = type;
    frame.atHead = atHead;
    frame.traceName = traceName;
    int result = queue_request(manage, clientNo, inner, frame);
    RV_TRACE("%s,errcode=%d,protoclientno=%u \n", traceName, result, clientNo);
    return result;
}

int read_payload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner, const char* traceName) {
    // The envelope's code plays no part here, so a caller that depends on it has to check it
    // separately.
    std::optional<std::string> plain = wire::plainPayload(envelope, payload_key());
    if (!plain) return rvcode::result(rvcode::MESSAGE_CODEC_ERROR);
    if (envelope.protoencrypt() != 0) {
        RV_TRACE("%s, AES_Decrypt_1 destlen=%zu,sourlen=%u\r\n", traceName, envelope.protodata().size(),
                 envelope.protoencrypt());
    }
    if (MsgLiteBuffer::Parse(&inner, *plain) != 0) return rvcode::result(rvcode::MESSAGE_CODEC_ERROR);
    return 0;
}

int read_plain_payload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner) {
    // With code 200 and no payload this returns 200, not 0: a result of 0 means that inner was
    // filled.
    if (envelope.protoerrorcode() != rvcode::OK || envelope.protodata().empty()) {
        return static_cast<int>(envelope.protoerrorcode());
    }
    if (MsgLiteBuffer::Parse(&inner, envelope.protodata()) != 0) return rvcode::result(rvcode::MESSAGE_CODEC_ERROR);
    return 0;
}

ReplyOutcome read_reply(const MsgLiteInner& envelope, google::protobuf::MessageLite& reply) {
    ReplyOutcome outcome;
    outcome.code = envelope.protoerrorcode();
    // Leaves decoded false, which tells a bare 200 from a 200 whose message was read.
    if (outcome.code != rvcode::OK || envelope.protodata().empty()) return outcome;
    if (MsgLiteBuffer::Parse(&reply, envelope.protodata()) != 0) {
        outcome.code = rvcode::MESSAGE_CODEC_ERROR;
    } else {
        outcome.decoded = true;
    }
    return outcome;
}
