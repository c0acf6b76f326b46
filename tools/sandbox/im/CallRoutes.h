#pragma once
// The calls the IM service carries between two signed-in accounts: an invite
// goes to the account it calls, with the caller taken from the sender's login;
// every later frame of the call goes to the other party. A call to an unknown
// or signed-out account is refused at once; a party that signs out or drops
// ends its calls, its peers being told (BYE, cancel or refusal).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "CallEventData.pb.h"

namespace sandbox::im {

class Hub;

class CallRoutes {
public:
    // Routes a frame the account sent.
    void route(Hub& hub, const std::string& from, CallEventDataInner event);
    // Ends the account's calls, telling each peer.
    void partyLeft(Hub& hub, const std::string& account);
    std::size_t liveCalls() const { return calls_.size(); }

private:
    struct Call {
        std::string caller;
        std::string called;
        bool answered = false;
    };
    // Tells the account the frame (no request number); whether it was queued.
    static bool tell(Hub& hub, const std::string& account, const CallEventDataInner& event);
    static void refuse(Hub& hub, const std::string& to, const std::string& callId, const char* cause);

    std::map<std::string, Call> calls_;
};

}  // namespace sandbox::im
