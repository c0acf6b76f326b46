// The login reply handler read on its own: the session it keeps, the auth
// state it reports and the server addresses it hands to the address list.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MsgLite.pb.h"
#include "UserAuthResp.pb.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/LoginSession.h"
#include "servicecore/source/ReqMessage.h"
#include "servicecore/source/ServiceEvents.h"
#include "tests/servicecore/ClientFixture.h"

namespace {

// What the handler hands to the core.
class LoginEvents : public ServiceEvents {
public:
    // One recorded onConnect call. The optional keeps a null text apart from an empty one, which a
    // plain string could not do.
    struct Connect {
        std::uint32_t reason = 0;
        int authState = -1;
        std::optional<std::string> json;
    };
    std::vector<Connect> connects;
    // Kept in order of arrival, so comparing with a case's list checks the order of the entries as
    // well as their content.
    std::vector<std::pair<std::string, std::uint32_t>> addresses;  // host, kind
    int writeBacks = 0;

    // The text is copied because the test reads it after the handler has returned. Null is tested
    // first, since a std::string must not be built from a null pointer.
    void onConnect(std::uint32_t, std::uint32_t reason, int authState, const char* json) override {
        connects.push_back({reason, authState, json ? std::optional<std::string>(json) : std::nullopt});
    }
    void onTransferAddress(const std::string& host, std::uint32_t, std::uint32_t kind) override {
        addresses.push_back({host, kind});
    }
    // A count rather than a flag, so a second call for the same reply would show up as 2.
    void onTransferAddressesDone() override { ++writeBacks; }

    // The remaining events are swallowed: no case here looks at them, and a call to one leaves no
    // trace in the record.
    void onLogOut(std::uint32_t, std::uint32_t) override {}
    void onSendMessage(std::uint32_t, std::uint32_t) override {}
    void onSyncMessage(std::uint32_t, std::uint32_t, const char*) override {}
    void onReceiveMessage(std::uint64_t, const char*) override {}
    void onReceiveMessageVersion(std::uint64_t) override {}
    void onReceiveServerEnableTrace(const wire::TraceOrder&) override {}
    void onConfirmEvery(int) override {}
    void onLocalAccount(const std::string&) override {}
    void onResult(ResultSlot, std::uint32_t, std::uint32_t) override {}
    void onTextResult(TextResultSlot, std::uint32_t, std::uint32_t, const char*) override {}
    void onSetPersonInfo(std::uint32_t, std::uint32_t, std::uint64_t) override {}
    void onReceiveZkqMessage(std::uint64_t, const char*) override {}
    void onReceiveZkqCmdMessage(std::uint32_t, const char*) override {}
    void onReceiveMultimediaMeetingMessage(std::uint32_t, const char*) override {}
    void onTransferOrder(const TransferOrder&) override {}
    void onSpeedTestOrder(const SpeedTestOrder&) override {}
    void onAddressFileOrder(const wire::AddressFileNotice&) override {}
};

// Adds one entry to the reply's transfer policy, creating the policy on the first call. A null ip
// or an empty kind leaves that field unset, which is different on the wire from setting it to ""
// or 0.
void addAddress(UserAuthRespInner& reply, const char* ip, std::optional<std::uint32_t> kind) {
    ServerAddr* address = reply.mutable_transferpolicy()->add_addr();
    if (ip) address->set_ip(ip);
    address->set_port(8000);
    if (kind) address->set_type(*kind);
}

// Each case fills a reply, wraps it in a 200 envelope and hands it to onAsynlogin with a session
// that already holds old values. The checks then cover what was reported and what the session
// keeps.
TEST(LoginReply, TheReplyKeepsTheSessionAndHandsOnItsTransferOrder) {
    struct Case {
        const char* name;
        std::function<void(UserAuthRespInner&)> fill;
        // When false, the filled reply is never put into the envelope.
        bool payload;
        int authState;
        const char* connectorId;  // kept afterwards; "old" before
        std::vector<std::pair<std::string, std::uint32_t>> addresses;
        int writeBacks;
        int mode;  // kept afterwards; 1 before
    };
    // The expected auth states: 1 with a policy of type 1 gives 3, an unset state with a policy
    // gives 2, and 0 without a policy stays 0.
    const Case cases[] = {
        {"a transfer of type 1 makes auth state 1 a 3",
         [](UserAuthRespInner& r) {
             r.set_authstate(1);
             r.set_kickofftext("elsewhere");
             r.set_connectorid("c-2");
             // This is the type of the policy itself. The entry below has no type of its own and
             // is still expected as kind 1.
             r.mutable_transferpolicy()->set_type(1);
             addAddress(r, "10.0.0.1", std::nullopt);
         },
         true,
         3,
         "c-2",
         {{"10.0.0.1", 1}},
         1,
         2},
        {"a transfer without entries changes the state and writes nothing",
         [](UserAuthRespInner& r) { r.mutable_transferpolicy(); },
         true,
         2,
         "",
         {},
         0,
         2},
        {"entries of every kind go on with theirs, an absent one as a connector",
         [](UserAuthRespInner& r) {
             addAddress(r, "h1", 1);
             addAddress(r, "h2", 2);
             addAddress(r, "h3", 3);
             addAddress(r, "h4", std::nullopt);
             // Kind 4 is expected unchanged, so kinds above 3 are passed on and not folded into
             // another.
             addAddress(r, "h5", 4);
         },
         true,
         2,
         "",
         {{"h1", 1}, {"h2", 2}, {"h3", 3}, {"h4", 1}, {"h5", 4}},
         1,
         2},
        {"an entry without an address adds nothing, the list is still written back",
         [](UserAuthRespInner& r) { addAddress(r, nullptr, 1); },
         true,
         2,
         "",
         {},
         1,
         2},
        {"a reply without a connector id empties the kept one",
         [](UserAuthRespInner& r) { r.set_authstate(0); },
         true,
         0,
         "",
         {},
         0,
         2},
        {"200 without a payload reads nothing", [](UserAuthRespInner&) {}, false, 0, "old", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, so nothing kept by one reply reaches the next.
        LoginSession session;
        LoginData data;
        data.mode = 1;
        session.keep(data);
        // A value that no reply carries: "old" afterwards means untouched, "" means overwritten by
        // a reply without an id.
        session.setConnectorId("old");
        UserAuthRespInner reply;
        c.fill(reply);
        MsgLiteInner envelope;
        envelope.set_prototype(kLoginType);
        envelope.set_protoclientno(7);
        envelope.set_protoerrorcode(200);
        if (c.payload) envelope.set_protodata(codec(reply));
        LoginEvents events;

        // The return value is 200 in every case, including the one without a payload.
        EXPECT_EQ(onAsynlogin(session, events, envelope), 200);
        // Stops here on a wrong count, because the lines below index the first entry.
        ASSERT_EQ(events.connects.size(), 1u);
        EXPECT_EQ(events.connects[0].authState, c.authState);
        EXPECT_EQ(events.connects[0].json.has_value(), c.payload);
        EXPECT_EQ(session.connectorId(), c.connectorId);
        EXPECT_EQ(events.addresses, c.addresses);
        EXPECT_EQ(events.writeBacks, c.writeBacks);
        EXPECT_EQ(session.mode(), c.mode);
        // Only the first case sets this text. The tab after the colon is part of the match, so the
        // JSON is expected in its formatted form.
        if (reply.has_kickofftext()) {
            EXPECT_NE(events.connects[0].json->find("\"kickoffText\":\t\"elsewhere\""), std::string::npos)
                << *events.connects[0].json;
        }
    }
}

}  // namespace
