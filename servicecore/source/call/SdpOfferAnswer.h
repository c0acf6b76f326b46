#pragma once
// Negotiation of a call's media with session descriptions: the offer an
// outgoing call sends, the reading of the peer's description into the call
// session, and the answer to a received offer. The caller offers every codec
// it allows; the callee records the offer and answers with one audio codec
// and at most one video codec by a fixed preference; the caller reads the
// answer by its own preference.

#include <string>
#include <vector>

#include "media/MediaTypes.h"

class CallSessionMedia;
class SdpSession;

// What the local end puts into its descriptions: the signed-in account, the
// local media address, and the audio codecs of the media layer.
struct SdpLocalSide {
    std::string account;
    std::string localAddress;
    std::vector<CodecInst> audioCodecs;
};

// Media flags of the builders.
inline constexpr int kSdpMediaAudio = 1;
inline constexpr int kSdpMediaVideo = 16;

// Fills an empty description with the offer of the session's enabled codecs.
void BuilderSdpRequest(const SdpLocalSide& local, SdpSession& description, int mediaFlags, CallSessionMedia& session);
// Fills an empty description with the answer to the offer the session
// recorded; false, with the description untouched, when the session has
// neither audio nor video.
bool BuilderSdpResponse(const SdpLocalSide& local, SdpSession& description, int mediaFlags, CallSessionMedia& session);
// Reads the peer's description into the session: addresses, ports, hold,
// codecs (the offer's list on the callee's side, the chosen codec on the
// caller's) and feedback. False only without a session.
bool DecodeSdpToSession(const SdpSession& description, CallSessionMedia* session);
