// Feeds arbitrary bytes as the byte stream of the connector link: the frame
// splitter cuts it into frames, which reach the request manager as the
// receive thread hands them over, and the response step dispatches each by
// its type code to every family's reply and push handlers
// (or the connector-error rule). No request is waiting and no connection is
// made. Each frame has at most one outcome: a handler's result, a connector
// state or a call frame; none is left queued.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "servicecore/source/CustomerServiceRequests.h"
#include "servicecore/source/GroupRequests.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/MeetingRequests.h"
#include "servicecore/source/MessageRequests.h"
#include "servicecore/source/ProfileRequests.h"
#include "servicecore/source/RVserviceManage.h"
#include "servicecore/source/ServerOrders.h"
#include "wire/FrameSplitter.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/fuzz/ServiceFuzzSupport.h"

namespace {

using fuzz::require;

class Pipeline : public RVserviceManageOwner, public FrameSplitter::Sink {
public:
    Pipeline() {
        register_login_handlers(manage, session, events);
        register_message_handlers(manage, events);
        register_customer_service_handlers(manage, events);
        register_profile_handlers(manage, events);
        register_server_order_handlers(manage, events);
        register_group_handlers(manage, events);
        register_meeting_handlers(manage, events);
    }

    // RVserviceManageOwner
    int dravik_core_keep_alive(int) override { return 1000; }
    int dravik_core_reinit_network(int) override { return 0; }
    void onConnectorState(std::uint32_t, std::uint32_t code) override {
        require(code >= 550000 && code <= 559999);
        ++connectorStates;
    }
    void onIncomingCallFrame(const std::uint8_t*, std::size_t) override { ++callFrames; }
    void onCallEvent(int, const std::string&) override { std::abort(); }  // no call is waiting

    // FrameSplitter::Sink: the receive thread's hand-over, then the response
    // thread's turn.
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        ++frames;
        manage.OnReceiveFrame({frame, frame + length});
        while (manage.ResQueueLength() > 0) manage.ProcessResponse();
    }
    void onBeat() override {}

    TransportBlock transport;  // never started: nothing is sent
    RVserviceManage manage{*this, transport};
    LoginSession session;
    fuzz::RecordingEvents events;
    std::size_t frames = 0;
    std::size_t connectorStates = 0;
    std::size_t callFrames = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Pipeline pipeline;
    FrameSplitter splitter;
    splitter.feed(data, size, pipeline);
    require(pipeline.events.outcomes() + pipeline.connectorStates + pipeline.callFrames <= pipeline.frames);
    require(pipeline.manage.ResQueueLength() == 0);
    std::size_t ofType = 0;
    require(pipeline.manage.CountPending(0, ofType) == 0);
    return 0;
}
