#include "servicecore/source/RequestFrames.h"

#include "MsgLite.pb.h"
#include "servicecore/source/CoreEncryption.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RVprotobuf/EnvelopePayload.h"
#include "servicecore/source/RVprotobuf/MsgLiteBuffer.h"
#include "servicecore/source/dravikinterface.h"

int queue_request(RVserviceManage& manage, std::uint32_t& clientNo, const google::protobuf::MessageLite& inner,
                  const RequestFrame& frame) {
    MsgLiteBuffer innerFrame;
    if (MsgLiteBuffer::Serialize(&innerFrame, &inner) != 0) return static_cast<int>(rvcode::MESSAGE_CODEC_ERROR);
    if (clientNo == 0) clientNo = manage.GetClientNo();

    MsgLiteInner envelope;
    envelope.set_prototype(frame.type);
    envelope.set_protoclientno(clientNo);
    if (frame.scramble) {
        wire::setScrambledPayload(envelope, innerFrame.str(), payload_key());
        RV_TRACE("%s, AES_Encrypt_1 destlen=%zu,sourlen=%u\r\n", frame.traceName, envelope.protodata().size(),
                 envelope.protoencrypt());
    } else {
        envelope.set_protodata(innerFrame.data(), innerFrame.size());
    }
    if (!frame.token.empty()) envelope.set_prototoken(frame.token);

    return manage.PutEnvelope(envelope, frame.atHead);
}

int read_payload(const MsgLiteInner& envelope, google::protobuf::MessageLite& inner, const char* traceName) {
    std::optional<std::string> plain = wire::plainPayload(envelope, payload_key());
    if (!plain) return static_cast<int>(rvcode::MESSAGE_CODEC_ERROR);
    if (envelope.protoencrypt() != 0) {
        RV_TRACE("%s, AES_Decrypt_1 destlen=%zu,sourlen=%u\r\n", traceName, envelope.protodata().size(),
                 envelope.protoencrypt());
    }
    if (MsgLiteBuffer::Parse(&inner, *plain) != 0) return static_cast<int>(rvcode::MESSAGE_CODEC_ERROR);
    return 0;
}
