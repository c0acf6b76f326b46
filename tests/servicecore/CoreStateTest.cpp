// The connection state of the core object without a connection: the guards
// of the automatic re-login, the auth-state tables, the network-type rules and
// the confirmation count. The core is not started, so every queued request
// stays on the request queue where the test reads it.

#include <gtest/gtest.h>

#include "ConfirmMsg.pb.h"
#include "MsgLite.pb.h"
#include "UserAuth.pb.h"
#include "media/RecordingMediaLayer.h"
#include "platform/foundation/Digest.h"
#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/LoginRequests.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/servicecore.h"

namespace {

// A core whose calls run on a recording media layer.
std::unique_ptr<DravikCore> makeCore() {
    // The callbacks are value-initialised, so no slot is filled in here; the test that needs
    // onGetMessageVersion builds its own core instead of calling this.
    return std::make_unique<DravikCore>(DravikCoreCallbacks{},
                                        CallEnvironment{std::make_shared<RecordingMediaLayer>()});
}

// One record taken off the request queue. The type comes from the record itself, so an order that
// carries no data, and therefore leaves the envelope at its defaults, can still be told apart.
struct Queued {
    MsgLiteInner envelope;
    std::uint32_t type = 0;
};

class CoreStateTest : public ::testing::Test {
protected:
    // Puts an unstarted core into the state a finished login leaves: login requested, auth state
    // true, credentials kept, reg state 2. No token is set, so a re-login has only the credentials
    // to send until a test calls setToken. Some tests call this by hand to begin again with a
    // fresh core.
    void SetUp() override {
        core = makeCore();
        core->connection().dravik_core_set_login_requested(true);
        core->connection().dravik_core_set_auth_state(true);
        LoginData data;
        data.userName = "clerk01";
        data.secret = "pass-word";
        data.appId = "pharmacy-app";
        data.deviceId = "device-1";
        data.authType = 3;
        data.mode = 2;
        core->loginSession().keep(data);
        core->connection().dravik_core_set_reg_state(2);
    }
    void TearDown() override { core.reset(); }

    // Takes the records off from the head until GetReqMessage returns something other than 0.
    // Reading consumes them, so a second call shows only what was queued in between; several tests
    // call it just to discard earlier requests before the step they measure.
    std::vector<Queued> drain() {
        std::vector<Queued> out;
        ReqMessage record;
        while (core->serviceManage().GetReqMessage(record) == 0) {
            // Made anew in each round while the record is reused, so an order without data cannot
            // show the envelope of the request before it.
            Queued queued;
            queued.type = record.type;
            if (record.dataLength() > 0) MsgLiteBuffer::Parse(&queued.envelope, record.data(), record.dataLength());
            out.push_back(queued);
        }
        return out;
    }

    std::unique_ptr<DravikCore> core;
};

// Takes one core through the guards in turn, each step building on the state the last one left.
// The return value alone does not tell a started re-login from one that was not wanted, since both
// give 0; the queue decides between them.
TEST_F(CoreStateTest, ReloginGuards) {
    core->connection().dravik_core_set_login_requested(false);
    EXPECT_EQ(core->connection().dravik_core_reinit_network(0), 0);
    EXPECT_TRUE(drain().empty()) << "no login wanted";
    core->connection().dravik_core_set_login_requested(true);
    core->connection().dravik_core_set_auth_state(false);
    EXPECT_EQ(core->connection().dravik_core_reinit_network(0), 0);
    EXPECT_TRUE(drain().empty()) << "service ended the session";

    core->connection().dravik_core_set_auth_state(true);
    EXPECT_EQ(core->connection().dravik_core_reinit_network(10000), 0)
        << "the first is never held back by the interval";
    // Reg state 1 marks a login in progress. It is what makes the second call below return -1.
    EXPECT_EQ(core->connection().m_regState(), 1);
    EXPECT_EQ(core->connection().g_keepAliveIntervalMs(), CoreConnection::g_reloginKeepAliveMs);
    auto queued = drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].envelope.protoclientno(), core->connection().g_reloginClientNo());
    EXPECT_EQ(core->connection().dravik_core_reinit_network(0), -1) << "one in progress";
    // Leaves the in-progress state so that the next call gets past the -1 guard and reaches the
    // interval check. The re-login above began a moment ago, well within 10000 ms, hence -2.
    core->connection().dravik_core_set_reg_state(3);
    EXPECT_EQ(core->connection().dravik_core_reinit_network(10000), -2) << "inside the minimum interval";
    // A call held back by the interval must leave the reg state as it found it.
    EXPECT_EQ(core->connection().m_regState(), 3);
    std::uint32_t first = core->connection().g_reloginClientNo();
    // With an interval of 0 no time has to pass, so the same call that was just refused now starts
    // a re-login.
    EXPECT_EQ(core->connection().dravik_core_reinit_network(0), 0);
    EXPECT_NE(core->connection().g_reloginClientNo(), first) << "every re-login has a number of its own";
}

// Calls AsynRelogin directly, past the guards of dravik_core_reinit_network, once without a token
// and once with one, and compares the two requests.
TEST_F(CoreStateTest, ReloginCarriesTheTokenOrTheKeptCredentials) {
    std::uint32_t clientNo = 0;
    ASSERT_EQ(AsynRelogin(core->serviceManage(), core->loginSession(), clientNo, NETWORK_NONE), 0);
    core->loginSession().setToken("held-token");
    clientNo = 0;
    ASSERT_EQ(AsynRelogin(core->serviceManage(), core->loginSession(), clientNo, NETWORK_WIFI), 0);
    auto queued = drain();
    ASSERT_EQ(queued.size(), 2u);
    // Both went to the head: the later one first.
    UserAuthInner withToken, withPassword;
    MsgLiteBuffer::Parse(&withToken, queued[0].envelope.protodata());
    MsgLiteBuffer::Parse(&withPassword, queued[1].envelope.protodata());
    // A re-login by token goes out as type 2, whatever type the user logged in with (3 here). The
    // token travels in the envelope and the user name is left out of the payload.
    EXPECT_EQ(withToken.authtype(), 2u);
    EXPECT_EQ(queued[0].envelope.prototoken(), "held-token");
    EXPECT_FALSE(withToken.has_username());
    EXPECT_EQ(withToken.network(), 1u);
    EXPECT_EQ(withPassword.authtype(), 3u);
    EXPECT_EQ(withPassword.pwd(), "pass-word");
    EXPECT_EQ(withPassword.username(), "clerk01");
    EXPECT_EQ(withPassword.network(), 6u) << "none is sent as other";
    EXPECT_FALSE(queued[1].envelope.has_prototoken());
}

// The login the application starts sends its secret whole; the core keeps
// at most 127 characters of it, and a re-login sends that copy: a type-4
// login its timestamp and signature again, a type-1 login a signature made
// anew over the kept token.
TEST_F(CoreStateTest, TheFirstLoginSendsTheSecretWholeAndAReloginItsKeptCopy) {
    // Longer than the 127 characters that are kept, so the whole secret and its copy differ by 73
    // characters and the checks below can tell which one was sent.
    const std::string secret(200, 's');
    const std::string kept = secret.substr(0, 127);
    const char* const callerTime = "20240101120000";
    for (int authType : {1, 3, 4}) {
        SCOPED_TRACE(authType);
        std::uint32_t login = 0;
        // From the second round on the login of the round before is still marked as in progress;
        // login accepts a new one all the same and replaces the kept credentials.
        ASSERT_EQ(core->login(login, "clerk01", secret.c_str(), "pharmacy-app", authType, 2, "device-1", NETWORK_NONE,
                              1, callerTime),
                  0);
        std::uint32_t relogin = 0;
        ASSERT_EQ(AsynRelogin(core->serviceManage(), core->loginSession(), relogin, NETWORK_NONE), 0);
        auto queued = drain();
        ASSERT_EQ(queued.size(), 2u);
        UserAuthInner again, first;
        // The re-login went to the head of the queue, so it is read first although it was made
        // second.
        ASSERT_EQ(MsgLiteBuffer::Parse(&again, queued[0].envelope.protodata()), 0);
        ASSERT_EQ(MsgLiteBuffer::Parse(&first, queued[1].envelope.protodata()), 0);
        for (const UserAuthInner* sent : {&first, &again}) {
            // Types 1 and 4 both go out as type 1, because each sends a signature; they differ
            // only in who made it. Type 3 stays 3 and sends the password.
            EXPECT_EQ(sent->authtype(), authType == 3 ? 3u : 1u);
            EXPECT_EQ(sent->network(), 6u) << "no network is sent as other";
            EXPECT_EQ(sent->username(), "clerk01");
        }
        switch (authType) {
        case 1:
            // Pairs each request with the secret its signature must be built on: the whole one for
            // the first login, the 127-character copy for the re-login.
            for (auto [sent, token] : {std::pair{&first, &secret}, std::pair{&again, &kept}}) {
                ASSERT_EQ(sent->timestamp().size(), 14u);
                // The timestamp is chosen during the call, so the expected signature is computed
                // from the one actually sent. The order of the parts matters: app id, user name,
                // timestamp, secret.
                EXPECT_EQ(sent->sig(), platform::md5HexUppercase("pharmacy-app" + std::string("clerk01") +
                                                                 sent->timestamp() + *token));
            }
            break;
        case 3:
            EXPECT_EQ(first.pwd(), secret);
            EXPECT_EQ(again.pwd(), kept);
            EXPECT_FALSE(first.has_sig());
            break;
        case 4:
            // For type 4 the secret already is the signature and belongs to the caller's
            // timestamp, so both requests must repeat that timestamp unchanged; a new one would no
            // longer match.
            EXPECT_EQ(first.timestamp(), callerTime);
            EXPECT_EQ(again.timestamp(), callerTime);
            EXPECT_EQ(first.sig(), secret);
            EXPECT_EQ(again.sig(), kept);
            EXPECT_FALSE(again.has_pwd());
            break;
        }
    }
}

// Feeds one login result per row into dravik_core_process_auth_state and checks four effects:
// whether the application is told, the reg state, the auth state, and whether a re-login was
// queued.
TEST_F(CoreStateTest, AuthStateTables) {
    struct Case {
        const char* what;
        // Selects the client number the result arrives under, and with it which of the two tables
        // the core applies.
        bool ofRelogin;
        // Matters for an own login that fails with 550001: mode 1 gives up with reg state 0, mode
        // 2 stays authenticated and logs in again.
        int loginMode;
        std::uint32_t reason;
        // Can outweigh the reason: with reason 200, state 1 still ends the session and state 3
        // starts a re-login without telling the application.
        int authState;
        // The expected return value: true when the result is to be passed on to the application.
        bool deliver;
        int regState;
        bool authenticated;
        bool reloginQueued;
    };
    const Case cases[] = {
        {"own login accepted", false, 2, 200, 0, true, 2, true, false},
        {"own login refused", false, 2, 520001, 0, true, 0, false, false},
        {"own login, connector error, mode 1", false, 1, 550001, 0, true, 0, false, false},
        {"own login, connector error, mode 2", false, 2, 550001, 0, true, 1, true, true},
        {"session ended by the service", false, 2, 200, 1, true, 0, false, false},
        {"own login, move at once", false, 2, 200, 3, false, 1, true, true},
        {"re-login accepted", true, 2, 200, 0, true, 2, true, false},
        {"re-login, stop codes", true, 2, 520005, 0, true, 0, false, false},
        {"re-login, retry at once", true, 2, 520016, 0, false, 1, true, true},
        {"re-login, 559999 inside its interval", true, 2, 559999, 0, false, 3, true, false},
        {"re-login, other failure", true, 2, 171140, 0, true, 3, true, false},
    };
    for (const Case& c : cases) {
        // Each row gets a core of its own, so neither the re-login number nor the time of the last
        // re-login carries over to the next one.
        SetUp();
        LoginData data = core->loginSession().data();
        data.mode = c.loginMode;
        core->loginSession().keep(data);
        core->loginSession().setToken("token");
        // Stands for a user login. Any number other than the core's re-login number would do, and
        // that is still 0 in a fresh core.
        std::uint32_t clientNo = 40;
        if (c.ofRelogin) {
            // The re-login that produced the result started just now.
            core->connection().dravik_core_set_reg_state(3);
            // A real re-login is needed here, as it sets both the number the result is matched by
            // and the start time that the 559999 row depends on.
            ASSERT_EQ(core->connection().dravik_core_reinit_network(0), 0);
            clientNo = core->connection().g_reloginClientNo();
            // Discards the request of that re-login; otherwise the reloginQueued check below would
            // count it as a reaction to the result.
            drain();
            core->connection().dravik_core_set_reg_state(1);
        }
        bool deliver = core->dravik_core_process_auth_state(clientNo, c.reason, c.authState, nullptr);
        EXPECT_EQ(deliver, c.deliver) << c.what;
        EXPECT_EQ(core->connection().m_regState(), c.regState) << c.what;
        EXPECT_EQ(core->connection().g_bAuthState(), c.authenticated) << c.what;
        EXPECT_EQ(!drain().empty(), c.reloginQueued) << c.what;
        TearDown();
    }
    SetUp();

    // Before the first automatic re-login its number is 0, that of a pushed
    // state: the re-login's table applies, which leaves the auth state alone.
    core->connection().dravik_core_set_auth_state(false);
    // The auth state was set to false beforehand because an accepted user login would turn it
    // true. That it stays false shows which table was used.
    EXPECT_TRUE(core->dravik_core_process_auth_state(0, 200, 2, nullptr));
    EXPECT_EQ(core->connection().m_regState(), 2);
    EXPECT_FALSE(core->connection().g_bAuthState());
}

TEST_F(CoreStateTest, ANewCoreForgetsTheReloginNumberOfTheLastOne) {
    core->connection().dravik_core_set_reg_state(3);
    ASSERT_EQ(core->connection().dravik_core_reinit_network(0), 0);
    const std::uint32_t stale = core->connection().g_reloginClientNo();
    ASSERT_NE(stale, 0u);
    // The old core is gone before the new one is made, so a number that survived would have to be
    // held outside the object.
    core.reset();
    // Client numbers start again with each core: a user login may get the
    // number of the last core's re-login.
    core = makeCore();
    EXPECT_FALSE(core->connection().g_bAuthState()) << "the connection state is the core's own";
    // Reason 200 sets the auth state for a user login but leaves it alone for a re-login. The
    // change from false to true therefore proves that the old number was not recognised.
    EXPECT_TRUE(core->dravik_core_process_auth_state(stale, 200, 0, nullptr));
    EXPECT_TRUE(core->connection().g_bAuthState()) << "read as the result of a user login";
}

TEST_F(CoreStateTest, ALoginIsInProgressOnceQueuedAndARefusedOneChangesNothing) {
    std::uint32_t clientNo = 0;
    // The empty secret is refused with 171130 before anything changes: reg state 2 from SetUp
    // remains and the queue is empty.
    EXPECT_EQ(core->login(clientNo, "clerk01", "", "pharmacy-app", 3, 1, "device-1", NETWORK_WIFI, 2, nullptr), 171130);
    EXPECT_EQ(core->connection().m_regState(), 2);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(core->login(clientNo, "clerk01", "pass-word", "pharmacy-app", 3, 1, "device-1", NETWORK_WIFI, 2, nullptr),
              0);
    EXPECT_EQ(core->connection().m_regState(), 1);
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(CoreStateTest, NetworkChanges) {
    core->dravik_core_set_network_type(NETWORK_WIFI, 0, "10.0.0.5", "shop", false);
    EXPECT_EQ(core->connection().g_keepAliveIntervalMs(), 10000) << "a re-login runs on the short interval";
    EXPECT_EQ(drain().size(), 1u) << "3G to Wi-Fi logs in again";
    EXPECT_EQ(core->connection().g_tcpConnectTimeoutMs(), 5000);

    // Back to logged in, since the re-login just started left the reg state at 1, in which
    // dravik_core_reinit_network answers -1.
    core->connection().dravik_core_set_reg_state(2);
    core->dravik_core_set_network_type(NETWORK_LAN, 0, "10.0.0.5", "shop", false);
    auto queued = drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, kKeepAliveOrderType) << "same fixed network: keep-alive only";

    // Type and address are the same as in the call before; only the network id differs, so that
    // alone causes the login.
    core->dravik_core_set_network_type(NETWORK_LAN, 0, "10.0.0.5", "other-shop", false);
    EXPECT_EQ(drain().size(), 1u);
    EXPECT_EQ(core->connection().m_regState(), 1) << "a changed network id logs in again";

    core->connection().dravik_core_set_reg_state(2);
    core->connection().dravik_core_set_login_requested(false);
    core->dravik_core_set_network_type(9, 0, nullptr, nullptr, false);
    EXPECT_EQ(core->connection().g_NetworkType(), 9);
    EXPECT_FALSE(core->connection().g_bLoginRequested()) << "an unknown type starts nothing";
    EXPECT_TRUE(drain().empty());

    // From an unknown type to Wi-Fi on the same address and network id: the
    // connection is only checked.
    TearDown();
    SetUp();
    // The queue is not read between the two calls, so the single request found afterwards also
    // shows that the change to type 9 queued nothing.
    core->dravik_core_set_network_type(9, 0, "10.0.0.5", "other-shop", false);
    core->dravik_core_set_network_type(NETWORK_WIFI, 0, "10.0.0.5", "other-shop", false);
    queued = drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, kKeepAliveOrderType);
}

TEST_F(CoreStateTest, EveryNthPushConfirmsTheStoredVersionAndTheCountGoesOn) {
    // The application's slot answers once; later the version it gave stays.
    int asked = 0;
    DravikCoreCallbacks callbacks;
    callbacks.onGetMessageVersion = [&asked](std::uint64_t* version) {
        // Writes 77 on the first call and leaves the value untouched afterwards, so a later
        // confirmation with 77 shows that the core holds on to the version between calls.
        if (asked++ == 0) *version = 77;
    };
    // Replaces the core from SetUp, because the callbacks are handed over at construction. The new
    // one has no login state, and confirmations are queued regardless.
    core = std::make_unique<DravikCore>(std::move(callbacks), CallEnvironment{std::make_shared<RecordingMediaLayer>()});
    core->onConfirmEvery(3);
    // Pushes versions 100 to 106. With a confirmation every 3 pushes, the third and sixth confirm,
    // giving two requests, and the seventh begins a new count.
    for (int i = 0; i < 7; ++i) core->onReceiveMessageVersion(100 + static_cast<std::uint64_t>(i));
    auto queued = drain();
    ASSERT_EQ(queued.size(), 2u);
    ConfirmMsgInner confirm;
    MsgLiteBuffer::Parse(&confirm, queued[0].envelope.protodata());
    EXPECT_EQ(confirm.version(), 77u) << "the version the slot gave last";
    // The slot is asked on every push, not just on the two that confirm.
    EXPECT_EQ(asked, 7);

    core->onReceiveMessageVersion(107);
    EXPECT_TRUE(drain().empty()) << "the seventh push was the first of the next three";
    // The ninth push completes the third group of three.
    core->onReceiveMessageVersion(108);
    EXPECT_EQ(drain().size(), 1u);
}

}  // namespace
