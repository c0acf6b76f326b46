/*
 * Copies the allowed codecs and feedback flags when a call's media is made, so later settings
 * changes do not reach it, and looks up the peer's codecs.
 */
#include "servicecore/source/call/CallSessionMedia.h"

CallSessionMedia::CallSessionMedia(const CallCodecFlags& codecs)
    : m_HasG711(codecs.pcmu),
      m_HasPCMA(codecs.pcma),
      m_HasG729(codecs.g729),
      m_HasSILK(codecs.silk),
      m_HasILBC(codecs.ilbc),
      m_HasAMR(codecs.amr),
      m_HasX264(codecs.h264),
      m_bAUDIO_RTCP_NACK(codecs.m_bAUDIO_RTCP_NACK),
      m_bVIDEO_RTCP_NACK(codecs.m_bVIDEO_RTCP_NACK) {}

Codec CallSessionMedia::GetCodecByName(const std::string& name) const {
    for (const Codec& codec : m_CodecList) {
        // Case counts: "pcmu" does not find "PCMU".
        if (codec.name == name) return codec;
    }
    return Codec{};
}
