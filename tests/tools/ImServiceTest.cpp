// The sandbox's IM service over bare connections: the logins and their
// reply, the messages with their versions, sync and confirmation, the limits
// and the faults that end one connection, the admin port, and the profile.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CallBackAction.pb.h"
#include "ConfirmMsg.pb.h"
#include "PersonInfo.pb.h"
#include "PersonInfoResp.pb.h"
#include "PushMsg.pb.h"
#include "PushMsgNotify.pb.h"
#include "QueryPersonInfo.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "UserAuth.pb.h"
#include "platform/foundation/Digest.h"
#include "wire/EnvelopePayload.h"
#include "tests/tools/ImServiceFixture.h"
#include "tools/sandbox/im/AdminClient.h"
#include "tools/sandbox/im/Handlers.h"
#include "tools/sandbox/im/Hub.h"

namespace imtest {
namespace {

using sandbox::im::Hub;

// These type numbers go into the envelope beside the request, and the service picks the payload's
// decoder by them. The payload built for a call therefore has to fit its number: SendMsgInner with
// kSend, SyncMsgInner with kSync, ConfirmMsgInner with kConfirm.
constexpr std::uint32_t kSend = 29;
constexpr std::uint32_t kSync = 27;
constexpr std::uint32_t kConfirm = 15;

// No sender is set here. The service takes it from the session the request arrives on, which is
// why a receiver's push names the signed-in account as msgsender.
SendMsgInner text(const std::string& receiver, const std::string& content) {
    SendMsgInner message;
    message.set_msgreceiver(receiver);
    message.set_msgcontent(content);
    return message;
}

// The list is plain text, version numbers separated by commas. It need not be sorted and may name
// versions the account does not hold, but an entry that is not a number gets the whole request
// refused with 560001.
SyncMsgInner versions(const std::string& list) {
    SyncMsgInner sync;
    sync.set_version(list);
    return sync;
}

// The fixture's SetUp prepares the database and the default options but starts nothing. Each test
// changes its limits first and then calls start(), because the service is built from the options
// at that point and port() needs a running service.
class ImServiceTest : public ImServiceFixture {};

TEST_F(ImServiceTest, LoginsOfEachKindAreCheckedAgainstTheAccounts) {
    start();
    const std::string stale = "20000101000000";
    struct Case {
        const char* name;
        std::function<WireClient::Login(WireClient&)> login;
        std::uint32_t code;
    };
    const std::string voip = voipPassword(kStaffB);
    // The refusals share 520001 whether the password, the application, the token or the account is
    // wrong, so a client cannot tell an unknown account from a bad credential. A re-login token
    // that is not known has its own code, 520016.
    const Case cases[] = {
        {"staff password", [&](WireClient& c) { return c.loginWithPassword(kStaffB, voip); }, 200},
        {"wrong password", [&](WireClient& c) { return c.loginWithPassword(kStaffB, voip + "x"); }, 520001},
        {"member password", [&](WireClient& c) { return c.loginWithPassword(kMember, kMemberPassword); }, 200},
        {"signature", [&](WireClient& c) { return c.loginWithSignature(kStaffA, options.appKey, options.appToken); },
         200},
        {"member signature",
         [&](WireClient& c) { return c.loginWithSignature(kMember, options.appKey, options.appToken); }, 200},
        {"another application",
         [&](WireClient& c) { return c.loginWithSignature(kStaffA, "other-app", options.appToken); }, 520001},
        {"wrong token", [&](WireClient& c) { return c.loginWithSignature(kStaffA, options.appKey, "guess"); }, 520001},
        {"unknown account",
         [&](WireClient& c) { return c.loginWithSignature("899999", options.appKey, options.appToken); }, 520001},
        {"the desk", [&](WireClient& c) { return c.loginWithSignature("80000", options.appKey, options.appToken); },
         520001},
        {"unknown re-login token", [&](WireClient& c) { return c.loginWithToken("feedfacefeedface"); }, 520016},
    };
    for (const Case& c : cases) {
        // Each case gets its own connection because three refusals end one, and this table holds
        // more than three. Only one wrong password is tried for kStaffB, well below the five that
        // lock an account.
        WireClient client(port());
        EXPECT_EQ(c.login(client).code, c.code) << c.name;
    }

    WireClient old(port());
    UserAuthInner request;
    request.set_authtype(1);
    request.set_appid(options.appKey);
    request.set_username(kStaffA);
    request.set_timestamp(stale);
    // The signature covers the application key, the account, the timestamp and the token, in that
    // order. It is computed over the same old timestamp the request carries, so the two agree and
    // the refusal comes from the age, far outside the fixture's 300 second window.
    request.set_sig(platform::md5HexUppercase(options.appKey + kStaffA + stale + options.appToken));
    EXPECT_EQ(old.call(20, request)->protoerrorcode(), 520001u) << "a signature of long ago";
}

TEST_F(ImServiceTest, TheLoginReplyCarriesVersionsTokenAndOrders) {
    start();
    WireClient first(port());
    WireClient::Login login = first.loginWithSignature(kStaffA, options.appKey, options.appToken);
    ASSERT_EQ(login.code, 200u);
    const UserAuthRespInner& reply = login.reply;
    EXPECT_EQ(reply.authstate(), 0u);
    // version is the newest version the account has been given and historyver the oldest one still
    // held. With nothing held, historyver is one past the newest, here 0 + 1 = 1. After messages 1
    // to 3 with only the last kept it would be 3, as the confirmation test shows.
    EXPECT_EQ(reply.version(), 0u);
    EXPECT_EQ(reply.historyver(), 1u) << "nothing held: catching up starts after the newest";
    EXPECT_EQ(reply.authtoken().size(), 32u);
    EXPECT_EQ(reply.configparams().lots(), 10u);
    ASSERT_EQ(reply.transferpolicy().addr_size(), 1);
    EXPECT_EQ(reply.transferpolicy().type(), 2u) << "the session stays; the list names the service itself";
    EXPECT_EQ(reply.transferpolicy().addr(0).port(), static_cast<std::uint32_t>(port()));
    EXPECT_EQ(reply.transferpolicy().addr(0).type(), 1u);

    // The token signs in again, on another connection, once.
    first.waitForClose(50);
    WireClient second(port());
    WireClient::Login again = second.loginWithToken(reply.authtoken());
    ASSERT_EQ(again.code, 200u);
    EXPECT_NE(again.reply.authtoken(), reply.authtoken()) << "every login has a token of its own";
    // The second login has replaced the token with a new one. Presenting the first token again is
    // answered just like a token that never existed.
    WireClient third(port());
    EXPECT_EQ(third.loginWithToken(reply.authtoken()).code, 520016u) << "the earlier token ended";
}

TEST_F(ImServiceTest, FiveWrongPasswordsLockTheAccountAndThreeEndAConnection) {
    start();
    const std::string right = voipPassword(kStaffB);
    WireClient first(port());
    // Refusals are counted twice over, per connection and per account. These three use up the
    // connection's allowance, while the account stands at three of the five wrong passwords that
    // lock it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first.loginWithPassword(kStaffB, "wrong").code, 520001u);
    EXPECT_TRUE(first.waitForClose()) << "the third refusal ends the connection";
    WireClient second(port());
    // Two more make five for the account but only two for this connection. It is therefore still
    // open to receive the answer to the right password, which is the lock's 520002 and not the
    // 520001 of a wrong one.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(second.loginWithPassword(kStaffB, "wrong").code, 520001u);
    EXPECT_EQ(second.loginWithPassword(kStaffB, right).code, 520002u) << "locked, the right password included";
    WireClient other(port());
    EXPECT_EQ(other.loginWithPassword(kStaffC, voipPassword(kStaffC)).code, 200u) << "others are not locked";
}

TEST_F(ImServiceTest, RequestsBeforeALoginAndUnknownTypesAreAnswered) {
    start();
    WireClient client(port());
    EXPECT_EQ(client.call(kSend, text(kStaffB, "hi"))->protoerrorcode(), 550001u);
    // The local variable hides the fixture's method of the same name from its own initializer
    // onward, so the call needs this-> to compile.
    auto signedIn = this->signedIn(kStaffA);
    EXPECT_EQ(signedIn->call(250, text(kStaffB, "hi"))->protoerrorcode(), 560000u);
    CallBackActionInner callBack;
    callBack.set_caller("13800000001");
    callBack.set_called("13900000002");
    EXPECT_EQ(signedIn->call(56, callBack)->protoerrorcode(), 200u) << "a call-back is accepted (and only logged)";
}

TEST_F(ImServiceTest, ALoginElsewhereTellsTheEarlierConnectionAndEndsIt) {
    start();
    auto earlier = signedIn(kStaffA);
    auto later = signedIn(kStaffA);
    // The notice to the displaced client is a push of type 6 with the same message class as a
    // login reply. authstate tells them apart: 0 in the reply to a login, 1 here. It has to be
    // sent before the connection is closed, or the client would not learn why it was dropped.
    auto pushes = earlier->pushes(6, 1);
    ASSERT_EQ(pushes.size(), 1u);
    auto notice = WireClient::payload<UserAuthRespInner>(pushes[0], key());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->authstate(), 1u);
    EXPECT_FALSE(notice->kickofftext().empty());
    EXPECT_TRUE(earlier->waitForClose());
    EXPECT_EQ(later->call(kSync, versions("1"))->protoerrorcode(), 200u) << "the later one goes on";
}

TEST_F(ImServiceTest, MessagesArePushedScrambledSyncedByVersionAndConfirmed) {
    // With one confirmed message kept, confirming version 3 below leaves a single message to sync.
    // The option has to be set before start().
    options.limits.keepConfirmed = 1;
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    for (const char* content : {"one", "two", "three"}) {
        EXPECT_EQ(a->call(kSend, text(kStaffB, content))->protoerrorcode(), 200u);
    }
    auto pushes = b->pushes(19, 3);
    ASSERT_EQ(pushes.size(), 3u);
    for (std::size_t i = 0; i < pushes.size(); ++i) {
        EXPECT_NE(pushes[i].protoencrypt(), 0u) << "pushed bodies travel scrambled";
        auto push = WireClient::payload<PushMsgInner>(pushes[i], key());
        ASSERT_TRUE(push);
        EXPECT_EQ(push->version(), i + 1);
        EXPECT_EQ(push->msgsender(), kStaffA);
        EXPECT_EQ(push->msgreceiver(), kStaffB);
        EXPECT_EQ(push->sendernickname(), "王演示");
        EXPECT_FALSE(push->msgdatecreated().empty());
    }

    // The request names 3, 1 and 7. Version 7 does not exist and is passed over without an error,
    // and the answer is sorted, so the result is 1 and then 3.
    auto synced = WireClient::payload<SyncMsgRespInner>(*b->call(kSync, versions("3,1,7")), key());
    ASSERT_TRUE(synced);
    ASSERT_EQ(synced->syncmessages_size(), 2) << "held versions only, in version order";
    EXPECT_EQ(synced->syncmessages(0).msgcontent(), "one");
    EXPECT_EQ(synced->syncmessages(1).msgcontent(), "three");
    EXPECT_EQ(b->call(kSync, versions("1,x"))->protoerrorcode(), 560001u);

    // A confirmation covers the version it names and the ones below it. Confirming 3 settles 1 and
    // 2 as well, and since keepConfirmed is 1, those two are dropped and only 3 can still be
    // synced.
    ConfirmMsgInner confirm;
    confirm.set_version(3);
    EXPECT_EQ(b->call(kConfirm, confirm)->protoerrorcode(), 200u);
    synced = WireClient::payload<SyncMsgRespInner>(*b->call(kSync, versions("1,2,3")), key());
    ASSERT_EQ(synced->syncmessages_size(), 1) << "the newest confirmed one is kept";
    EXPECT_EQ(synced->syncmessages(0).version(), 3u);
    WireClient again(port());
    // The earlier session is dropped before the new login, so this is a plain return and not a
    // takeover. historyver is 3 because versions 1 and 2 are gone and 3 is the oldest still held.
    b.reset();
    EXPECT_EQ(again.loginWithSignature(kStaffB, options.appKey, options.appToken).reply.historyver(), 3u);

    EXPECT_EQ(a->call(kSend, text("899999", "x"))->protoerrorcode(), 560002u);
    EXPECT_EQ(a->call(kSend, text("80000", "x"))->protoerrorcode(), 560002u) << "the desk is reached by its channel";
    EXPECT_EQ(a->call(kSend, text("", "x"))->protoerrorcode(), 560001u);
}

TEST_F(ImServiceTest, ABusyConnectionIsToldTheNewVersionInsteadOfTheMessage) {
    // A limit of zero makes the connection count as busy at once, without having to fill a queue.
    // The receiver then gets a push of type 18 that carries only the version, from which it can
    // fetch the message by sync, and no push of type 19.
    options.limits.pushQueueBytes = 0;
    start();
    auto a = signedIn(kStaffA);
    auto b = signedIn(kStaffB);
    ASSERT_EQ(a->call(kSend, text(kStaffB, "hello"))->protoerrorcode(), 200u);
    auto notices = b->pushes(18, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(WireClient::payload<PushMsgNotifyInner>(notices[0], key())->version(), 1u);
    EXPECT_TRUE(b->pushes(19).empty());
}

// A connection that misbehaves ends; another client's session goes on.
TEST_F(ImServiceTest, AFaultEndsItsOwnConnectionOnly) {
    options.limits.framesPerSecond = 50;
    options.limits.queueBytes = 64 * 1024;
    start();
    auto bystander = signedIn(kStaffC);
    // A nonzero protoencrypt marks the data as scrambled and gives its original length. Nine is
    // claimed for eight bytes of data, which cannot be right. The two copies below change one
    // thing each: without protoencrypt the same bytes are read as a plain payload, and without
    // protoclientno a reply could not be matched to its request.
    MsgLiteInner unscrambled;
    unscrambled.set_prototype(kSend);
    unscrambled.set_protoclientno(1);
    unscrambled.set_protodata(std::string(8, 'x'));
    unscrambled.set_protoencrypt(9);
    MsgLiteInner undecodable = unscrambled;
    undecodable.clear_protoencrypt();
    MsgLiteInner withoutNumber = undecodable;
    withoutNumber.clear_protoclientno();
    // Each frame starts with a length in seven-bit groups, lowest first, where a set high bit
    // means another byte follows. 81 80 40 gives 1 + 0 + 64 * 16384 = 1048577. Twelve FF bytes
    // never end the number. 03 announces three bytes of envelope, which are then not valid. In the
    // last row each zero byte is a whole frame of length zero, so 200 of them arrive against a
    // limit of 50.
    const std::pair<const char*, std::function<void(WireClient&)>> faults[] = {
        {"a length beyond the frame limit", [](WireClient& c) { c.sendRaw(std::string("\x81\x80\x40", 3)); }},
        {"a length that does not end", [](WireClient& c) { c.sendRaw(std::string(12, '\xFF')); }},
        {"an envelope that does not decode", [](WireClient& c) { c.sendRaw(std::string("\x03\xFF\xFF\xFF", 4)); }},
        {"a scrambled length beyond the data",
         [&](WireClient& c) {
             // The login comes first because a request before one is answered with 550001, and the
             // payload's own fault would not be what is tested.
             c.loginWithSignature(kStaffA, options.appKey, options.appToken);
             c.sendRaw(wire::frameOf(unscrambled));
         }},
        {"a payload that does not decode",
         [&](WireClient& c) {
             c.loginWithSignature(kStaffA, options.appKey, options.appToken);
             c.sendRaw(wire::frameOf(undecodable));
         }},
        {"a frame without a request number", [&](WireClient& c) { c.sendRaw(wire::frameOf(withoutNumber)); }},
        {"more frames in a second than allowed", [](WireClient& c) { c.sendRaw(std::string(200, '\0')); }},
    };
    for (const auto& [name, fault] : faults) {
        WireClient client(port());
        fault(client);
        EXPECT_TRUE(client.waitForClose()) << name;
        // A sync works as a sign of life here: it is answered with 200 even though this account
        // holds no message 1. It is asked after each fault, so a failure names the fault that
        // harmed the other session.
        EXPECT_EQ(bystander->call(kSync, versions("1"))->protoerrorcode(), 200u) << "after " << name;
    }
}

TEST_F(ImServiceTest, AClientThatDoesNotReadIsCutOffAtTheQueueLimit) {
    options.limits.queueBytes = 256 * 1024;
    // The push limit is raised far beyond the data so that the messages are pushed whole and not
    // replaced by short notices. Only queueBytes is left to cut the client off.
    options.limits.pushQueueBytes = 1 << 30;
    start();
    auto deaf = signedIn(kStaffA);
    auto sender = signedIn(kStaffC);
    const std::string big(100 * 1024, 'b');
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sender->call(kSend, text(kStaffA, big))->protoerrorcode(), 200u);
    // Each answer holds three messages of 100 KiB, about 300 KiB, so forty come to nearly 12 MiB.
    // That much is asked for because the system's socket buffers take up a part before the
    // service's own queue grows past 256 KiB. send() is used since call() would wait for the
    // reply.
    for (int i = 0; i < 40; ++i) deaf->send(kSync, versions("1,2,3"));
    EXPECT_TRUE(deaf->waitForClose(10000));
    EXPECT_EQ(sender->call(kSync, versions("1"))->protoerrorcode(), 200u);
}

TEST_F(ImServiceTest, ConnectionsThatDoNotSignInInTimeEnd) {
    options.limits.loginTimeoutMs = 100;
    start();
    WireClient idle(port());
    EXPECT_TRUE(idle.waitForClose(3000));
}

TEST_F(ImServiceTest, TheLimitsOnConnectionsAndAccounts) {
    options.limits.maxConnections = 2;
    options.limits.maxSignedIn = 1;
    start();
    auto a = signedIn(kStaffA);
    WireClient second(port());
    // This login is refused for the number of accounts, not for its credentials, and the
    // connection stays open without a session. That makes it the one to give way when the third
    // connection arrives.
    EXPECT_EQ(second.loginWithSignature(kStaffB, options.appKey, options.appToken).code, 520010u);
    // The service is full: a newcomer takes the place of the connection that
    // has waited longest without a login, never that of a signed-in one.
    WireClient third(port());
    EXPECT_TRUE(second.waitForClose());
    EXPECT_EQ(a->call(kSync, versions("1"))->protoerrorcode(), 200u);
    // One account is allowed and kStaffA already fills that place. Signing in as the same account
    // adds none, so the limit does not refuse it, whereas kStaffB was refused above.
    EXPECT_EQ(third.loginWithSignature(kStaffA, options.appKey, options.appToken).code, 200u)
        << "the newcomer holds its place: it takes the account over";
}

TEST_F(ImServiceTest, ConnectionsThatNeverSignInDoNotLockNewClientsOut) {
    options.limits.maxConnections = 8;
    options.limits.maxAwaitingLogin = 3;
    start();
    auto a = signedIn(kStaffA);
    std::vector<std::unique_ptr<WireClient>> idle;
    // Three may wait for a login, so twelve arrivals push out the first 12 - 3 = 9. The total of
    // eight is not what decides here: with the signed-in one there are four connections left.
    for (int i = 0; i < 12; ++i) idle.push_back(std::make_unique<WireClient>(port()));
    // The oldest idle connections went first; the newest three are still held.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(idle[i]->waitForClose()) << "idle connection " << i;
    // A new client also counts as waiting until its login is done. With three idle ones still held
    // it gets in only because the service makes room for a newcomer.
    auto b = signedIn(kStaffB);
    EXPECT_EQ(b->call(kSync, versions("1"))->protoerrorcode(), 200u);
    EXPECT_EQ(a->call(kSync, versions("1"))->protoerrorcode(), 200u) << "signed-in connections keep their place";
}

TEST_F(ImServiceTest, AnAccountsBacklogIsBoundedAndConfirmingMakesRoom) {
    options.limits.backlogMessages = 3;
    options.limits.backlogBytes = 64 * 1024;
    options.limits.keepConfirmed = 100;
    start();
    auto sender = signedIn(kStaffA);
    const std::string third(20 * 1024, 't');
    // The receiver is not signed in, and the messages are stored for it all the same. Three times
    // 20 KiB is 60 KiB, under the 64 KiB limit, so the next short message is refused for the count
    // of three and not for its size.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sender->call(kSend, text(kStaffB, third))->protoerrorcode(), 200u);
    EXPECT_EQ(sender->call(kSend, text(kStaffB, "one too many"))->protoerrorcode(), 560007u)
        << "the receiver has three unconfirmed messages";

    auto receiver = signedIn(kStaffB);
    ConfirmMsgInner confirm;
    confirm.set_version(3);
    EXPECT_EQ(receiver->call(kConfirm, confirm)->protoerrorcode(), 200u);
    // Bytes count too; the confirmed messages kept for other devices give way first.
    const std::string big(30 * 1024, 'b');
    // Three confirmed messages of 20 KiB are still held, since keepConfirmed is 100. Two new ones
    // of 30 KiB need 60 KiB, which fits only once the old ones are dropped. A third would make 90
    // KiB unconfirmed, and with just two messages waiting it is the bytes that refuse it.
    EXPECT_EQ(sender->call(kSend, text(kStaffB, big))->protoerrorcode(), 200u);
    EXPECT_EQ(sender->call(kSend, text(kStaffB, big))->protoerrorcode(), 200u);
    EXPECT_EQ(sender->call(kSend, text(kStaffB, big))->protoerrorcode(), 560007u) << "over 64 KiB unconfirmed";
    // Two rows remain: the confirmed messages really left the table, and the refused message was
    // not stored.
    EXPECT_EQ(database->query("SELECT COUNT(*) AS n FROM im_messages WHERE account = ?1", {kStaffB})[0].integer("n"),
              2);
}

TEST_F(ImServiceTest, AStoredAttachmentReachesItsReceiverWithItsAddress) {
    start();
    auto receiver = signedIn(kStaffB);
    bool delivered = false;
    // The function works on the service's Hub, and the test reads the result straight afterwards.
    // It relies on run() returning only when the function has finished; otherwise delivered could
    // be read too early and its reference could outlive the test.
    service->run([&](Hub& hub) {
        delivered = sandbox::im::deliverAttachment(
            hub, {kStaffA, kStaffB, 4, "tessaline", "picture.jpg", "/files/attach/810001/t1/0123abcd/picture.jpg"});
    });
    EXPECT_TRUE(delivered);
    auto pushed = receiver->pushes(19, 1);
    ASSERT_EQ(pushed.size(), 1u);
    auto message = WireClient::payload<PushMsgInner>(pushed[0], key());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->msgsender(), kStaffA);
    EXPECT_EQ(message->msgtype(), 4u);
    EXPECT_EQ(message->msgfilename(), "picture.jpg");
    EXPECT_EQ(message->msgfileurl(), "/files/attach/810001/t1/0123abcd/picture.jpg");
    service->run([&](Hub& hub) {
        delivered = sandbox::im::deliverAttachment(hub, {"899999", kStaffB, 4, "", "x.jpg", "/files/x"});
    });
    EXPECT_FALSE(delivered) << "an unknown sender";
}

TEST_F(ImServiceTest, TheAdminPortTakesCommandsWithItsToken) {
    start();
    auto b = signedIn(kStaffB);
    sandbox::im::AdminAddress address{service->adminPort(), service->adminToken()};
    // The count covers the clients of the IM port. The admin connection that asks is not included,
    // so kStaffB alone makes one connection and one account.
    EXPECT_EQ(sandbox::im::sendAdminCommand(address, {"status"}).text, "1 connections, 1 accounts signed in");
    auto sent = sandbox::im::sendAdminCommand(address, {"message", kStaffA, kStaffB, "来自管理员"});
    EXPECT_TRUE(sent.ok) << sent.text;
    auto pushed = b->pushes(19, 1);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(WireClient::payload<PushMsgInner>(pushed[0], key())->msgcontent(), "来自管理员");

    EXPECT_FALSE(sandbox::im::sendAdminCommand({address.port, "guess"}, {"status"}).ok);
    // The refused rows cover a missing port, a level that is not a number, an unknown order, an
    // account that is not signed in, a notice that is not a JSON object and an unknown sender. The
    // accepted kickoff has to stay last, because it ends the connection that the rows above it
    // deliver to.
    const std::vector<std::pair<std::vector<std::string>, bool>> commands = {
        {{"order", kStaffB, "trace", "enable=1", "level=3", "timeout=10"}, true},
        {{"order", kStaffB, "transfer", "ip=127.0.0.1", "port=1", "type=3"}, true},
        {{"order", kStaffB, "speedtest", "policytype=2", "server=127.0.0.1:9"}, true},
        {{"order", kStaffB, "address-file", "version=3", "url=http://127.0.0.1/ServerAddr.xml"}, true},
        {{"order", kStaffB, "transfer", "ip=127.0.0.1"}, false},
        {{"order", kStaffB, "trace", "level=high"}, false},
        {{"order", kStaffB, "unknown"}, false},
        {{"order", kStaffC, "kickoff"}, false},
        {{"notice", kStaffB, R"({"messageType": 3, "groupId": "g8000", "member": "920002"})"}, true},
        {{"notice", kStaffB, "[1]"}, false},
        {{"message", "899999", kStaffB, "x"}, false},
        {{"order", kStaffB, "kickoff", "text=维护中"}, true},
    };
    for (const auto& [words, ok] : commands) {
        EXPECT_EQ(service->admin(words).ok, ok) << words[0] << " " << words[2];
    }
    // Pushes are picked by type, so they can still be checked after the kickoff and in whatever
    // order suits the test. Each of the four accepted orders must have arrived as a push of its
    // own type.
    for (std::uint32_t type : {7u, 3u, 5u, 8u}) EXPECT_EQ(b->pushes(type, 1).size(), 1u) << "order " << type;
    auto kicked = b->pushes(6, 1);
    ASSERT_EQ(kicked.size(), 1u);
    EXPECT_EQ(WireClient::payload<UserAuthRespInner>(kicked[0], key())->kickofftext(), "维护中");
    // pushes() counts from the start of the connection and does not use up what it returned
    // before. The first of type 19 is the administrator's message already checked above, and the
    // second is the accepted notice.
    auto notices = b->pushes(19, 2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(WireClient::payload<PushMsgInner>(notices[1], key())->msgtype(), 9u);
}

TEST_F(ImServiceTest, ProfilesAreSetAndQueried) {
    start();
    auto a = signedIn(kStaffA);
    PersonInfoInner info;
    info.set_nickname("小王");
    info.set_sex(2);
    auto set = WireClient::payload<PersonInfoRespInner>(*a->call(23, info), key());
    ASSERT_TRUE(set);
    // Saving a profile raises its version from 0, meaning none saved, to 1. The login reply at the
    // end carries the same number as pversion, by which a client can tell whether its own copy is
    // current.
    EXPECT_EQ(set->version(), 1u);
    QueryPersonInfoInner query;
    query.set_useracc(kStaffA);
    auto got = WireClient::payload<PersonInfoRespInner>(*a->call(24, query), key());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->nickname(), "小王");
    EXPECT_EQ(got->sex(), 2u);
    // A field that was not set stays absent in the answer instead of coming back as an empty
    // value.
    EXPECT_FALSE(got->has_birth());
    query.set_useracc(kMember);
    // This member has saved no profile in this test, so the nickname comes from the demonstration
    // data.
    EXPECT_EQ(WireClient::payload<PersonInfoRespInner>(*a->call(24, query), key())->nickname(), "陈一");
    query.set_useracc("899999");
    EXPECT_EQ(a->call(24, query)->protoerrorcode(), 560002u);
    WireClient again(port());
    a.reset();
    EXPECT_EQ(again.loginWithSignature(kStaffA, options.appKey, options.appToken).reply.pversion(), 1u);
}

TEST_F(ImServiceTest, TheLoginReplyAsksForAMissingProfileAndAnnouncesTheClientVersionOfTheSetting) {
    options.clientVersion = "3.1.0r";
    options.updateMode = 2;
    start();
    WireClient first(port());
    WireClient::Login login = first.loginWithSignature(kStaffB, options.appKey, options.appToken);
    ASSERT_EQ(login.code, 200u);
    // Presence is checked apart from the value, because reading an absent field also gives 0 and
    // the next line alone could not tell the two cases apart.
    EXPECT_TRUE(login.reply.has_pversion());
    EXPECT_EQ(login.reply.pversion(), 0u) << "no profile saved yet: version 0 asks for one";
    EXPECT_EQ(login.reply.softversion(), "3.1.0r");
    EXPECT_EQ(login.reply.updatemode(), 2u);

    // The old service has to end first: start() builds the new one before it assigns the pointer,
    // so both would otherwise run on the same database for a moment. The database stays, and
    // port() is asked again below because the new service has a port of its own.
    service.reset();
    options.clientVersion.clear();
    start();
    WireClient second(port());
    WireClient::Login plain = second.loginWithSignature(kStaffB, options.appKey, options.appToken);
    ASSERT_EQ(plain.code, 200u);
    EXPECT_FALSE(plain.reply.has_softversion()) << "no version announced without the setting";
}

}  // namespace
}  // namespace imtest
