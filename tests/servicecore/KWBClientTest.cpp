// The library driven through its flat interface against the fake IM service:
// initialisation, the logins, messages both ways, sync and confirmation,
// logout, lost connections, network changes, refusals, time-outs and tearing
// down with requests in flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <cJSON.h>
#include <zlib.h>

#include "CallEventData.pb.h"
#include "ConfirmMsg.pb.h"
#include "Logout.pb.h"
#include "PushMsg.pb.h"
#include "PushMsgNotify.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"
#include "media/RecordingMediaLayer.h"
#include "servicecore/source/KWBClient.h"
#include "servicecore/source/LoginRequests.h"
#include "servicecore/source/MessageRequests.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/servicecore.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/servicecore/ClientFixture.h"
#include "tests/support/fakeim/FakeLoginService.h"
#include "wire/MsgLiteBuffer.h"

namespace {

// Adds to the fixture only the decoding of the call frames. The base initialises the library
// against a running fake service, so these tests start ready to log in, while the life tests,
// which need it uninitialised, stand outside it.
class KWBClientTest : public ClientFixture {
protected:
    // The call events the client sent, in order.
    std::vector<CallEventDataInner> callFrames() {
        std::vector<CallEventDataInner> out;
        // The frames are decoded anew at each call, so a caller first waits until enough of them
        // have arrived and only then takes one by its index.
        for (auto& request : requestsOf(127)) out.push_back(parsed<CallEventDataInner>(request.plainData));
        return out;
    }
};

// Runs without the fixture because the first calls must meet a library that was not initialised.
// It then goes through the whole life: refused calls, a null table, a double initialisation,
// refused arguments, the login limit and the end.
TEST(KWBClientLifeTest, CodesBeforeAndAroundInitialisation) {
    std::uint32_t clientNo = 0;
    EXPECT_EQ(KWBClient::unInitialize(), 171003);
    EXPECT_EQ(KWBClient::login(&clientNo, kUser, kPassword, kAppId, 1, kDevice, 1, 1, 3, nullptr), 171003);
    EXPECT_EQ(KWBClient::sendTextMessage(&clientNo, 1, "peer", "hi", nullptr, nullptr), 171003);
    EXPECT_EQ(KWBClient::syncMessage(&clientNo, "1,2"), 171003);
    EXPECT_EQ(KWBClient::setEncryptEnabled(1), 171003);
    // A null table has a code of its own, 171002, and leaves the library uninitialised, as the
    // successful initialisation further down shows.
    EXPECT_EQ(KWBClient::initialize(nullptr), 171002);
    EXPECT_EQ(clientNo, 0u);

    fakeim::FakeImService fake;
    int port = fake.start();
    KWBCallbackInterface table = SlotRecorder::table();
    ASSERT_EQ(KWBClient::initialize(&table), 0);
    // The second initialisation is refused while the first one stands, and the library goes on
    // working with it.
    EXPECT_EQ(KWBClient::initialize(&table), 171000);
    KWBClient::setServiceAddress("test-1.0", "127.0.0.1", port, "", 0);
    EXPECT_EQ(KWBClient::login(&clientNo, kUser, "", kAppId, 1, kDevice, 1, 1, 3, nullptr), 171130);
    // Auth type 4 is refused when the last argument is null, while type 3 is accepted with the
    // same null further down, so which arguments are required depends on the auth type.
    EXPECT_EQ(KWBClient::login(&clientNo, kUser, kAppToken, kAppId, 1, kDevice, 1, 1, 4, nullptr), 171130);
    EXPECT_EQ(KWBClient::sendTextMessage(&clientNo, 1, "", "hi", nullptr, nullptr), 171130);
    EXPECT_EQ(KWBClient::syncMessage(&clientNo, ""), 171130);
    EXPECT_EQ(clientNo, 0u) << "a refused request takes no number";

    // One user-started login at a time.
    fake.holdReplies(20);
    ASSERT_EQ(KWBClient::login(&clientNo, kUser, kPassword, kAppId, 1, kDevice, 1, 1, 3, nullptr), 0);
    // Waiting until the service has the request makes sure that the first login is still
    // unanswered when the next ones are tried, as its reply is held back.
    ASSERT_TRUE(fake.waitForRequests(1, 5000));
    std::uint32_t second = 0;
    EXPECT_EQ(KWBClient::login(&second, kUser, kPassword, kAppId, 1, kDevice, 1, 1, 3, nullptr), 171143);
    // It differs from the refused call only in the argument after the network, 2 in place of 1.
    // That is what marks a login as one not started by the user.
    EXPECT_EQ(KWBClient::login(&second, kUser, kPassword, kAppId, 1, kDevice, 1, 2, 3, nullptr), 0)
        << "a login that continues a session is not held back";
    EXPECT_STREQ(KWBClient::getVersion(), "3.0.0.0#iOS#arm#voice=true#video=true#Dec 16 2026 20:00:00");
    // The library ends while a login is still unanswered, and the call after it gets the same code
    // as before any initialisation.
    EXPECT_EQ(KWBClient::unInitialize(), 0);
    EXPECT_EQ(KWBClient::unInitialize(), 171003);
}

// The library's end closes the trace file: what is traced later, until the
// trace is switched on again, goes to the console and the callback alone.
TEST(KWBClientLifeTest, TheTraceFileClosesWithTheLibrary) {
    const std::string path = ::testing::TempDir() + "kwb-closing.log";
    // A file left from an earlier run could hold the texts searched for below, so it is removed
    // first.
    std::remove(path.c_str());
    KWBCallbackInterface table = SlotRecorder::table();
    ASSERT_EQ(KWBClient::initialize(&table), 0);
    KWBClient::setTraceFlag(1, path.c_str(), 3, nullptr, nullptr, 0, 0);
    ASSERT_EQ(KWBClient::unInitialize(), 0);
    // Traced while the switch is still on but the library is gone, which is just the moment the
    // test is about.
    trace_printf("after.c", 1, "after the end");
    // Switches the trace off for the tests that follow, since ending the library does not do that.
    KWBClient::setTraceFlag(0, nullptr, 0, nullptr, nullptr, 0, 0);
    std::ifstream file(path);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // This line is written during the shutdown itself, so it shows that the file stayed open to
    // the end and that the missing text below is not due to an empty file.
    EXPECT_NE(written.find("Release Finish"), std::string::npos);
    EXPECT_EQ(written.find("after the end"), std::string::npos);
    std::remove(path.c_str());
}

TEST_F(KWBClientTest, TraceSwitchPlacesTheMediaLogBesideTheTraceFile) {
    std::string dir = ::testing::TempDir();
    // The media layer records its calls, so what the set-up did is cleared before the exact list
    // is compared.
    media->clearCalls();
    KWBClient::setTraceFlag(1, (dir + "kwb-trace.log").c_str(), 3, nullptr, nullptr, 0, 0);
    // A name without a directory puts the media log into the current one, written as a leading dot
    // and slash.
    KWBClient::setTraceFlag(1, "bare-name.log", 3, nullptr, nullptr, 0, 0);
    KWBClient::setTraceFlag(0, nullptr, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(media->calls(), (std::vector<std::string>{"set_trace(" + dir + "rvmediaConsole.log)",
                                                        "set_trace(./rvmediaConsole.log)", "stop_trace()"}));
    std::remove("bare-name.log");
    std::remove((dir + "kwb-trace.log").c_str());
}

TEST_F(KWBClientTest, CallsLeaveAsFramesAndReachTheirCallbacks) {
    loginAndWait();
    const char* callId = nullptr;
    ASSERT_EQ(KWBClient::makeCall(&callId, 0, "peer01"), 0);
    ASSERT_NE(callId, nullptr);
    // The id is copied into a string of its own, so that the later comparisons do not depend on
    // storage that the library holds.
    std::string id = callId;
    // The last ten characters are the at sign and the nine of the address.
    EXPECT_EQ(id.substr(id.size() - 10), "@127.0.0.1") << "call ids end with the connection's local IP";
    // Needed before the first frame is taken by its index, since the frame leaves on its own time
    // after the call returns.
    ASSERT_TRUE(waitForRequestsOf(127, 1));
    CallEventDataInner invite = callFrames()[0];
    EXPECT_EQ(invite.callevent(), 1u);
    EXPECT_EQ(invite.callid(), id);
    EXPECT_EQ(invite.caller(), kUser) << "the signed-in account calls";
    EXPECT_EQ(invite.called(), "peer01");
    ASSERT_TRUE(invite.has_sdp());
    EXPECT_EQ(invite.sdp().conninfo().connaddr(), "127.0.0.1");
    EXPECT_STREQ(KWBClient::getCurrentCall(), id.c_str());

    // Plays the called side: event 2 under the same call id makes the call ring. Another id would
    // not belong to this call.
    CallEventDataInner ringing;
    ringing.set_callevent(2);
    ringing.set_callid(id);
    std::string payload;
    {
        MsgLiteBuffer buffer;
        MsgLiteBuffer::Serialize(&buffer, &ringing);
        // The bytes are copied out here because the buffer ends with the block.
        payload = buffer.str();
    }
    fake.push(127, payload);
    EXPECT_EQ(recorder().waitFor([&](const SlotCall& c) { return c.slot == "onCallAlerting"; }).text, id);
    // Released only after the alerting was reported. The event sent for hanging up depends on the
    // state of the call, so releasing it sooner could send another one.
    EXPECT_EQ(KWBClient::releaseCall(callId, 0), 0);
    EXPECT_EQ(recorder().waitFor([&](const SlotCall& c) { return c.slot == "onCallReleased"; }).text, id);
    ASSERT_TRUE(waitForRequestsOf(127, 2));
    EXPECT_EQ(callFrames()[1].callevent(), 8u) << "hanging up a ringing call cancels it";
    EXPECT_EQ(recorder().count("onCallProceeding"), 1u);
}

TEST_F(KWBClientTest, MediaFunctionsReachTheCallLayer) {
    EXPECT_EQ(KWBClient::enableLoudSpeaker(1), 0);
    EXPECT_EQ(KWBClient::getLoudSpeakerStatus(), 1);
    EXPECT_EQ(KWBClient::setMute(1), 0);
    EXPECT_EQ(KWBClient::getMuteStatus(), 1);
    EXPECT_EQ(KWBClient::setCodecEnabled(3, 0), 0);
    EXPECT_EQ(KWBClient::getCodecEnabled(3), 0);
    // Codec 2 is still on, so switching off codec 3 touched that one alone.
    EXPECT_EQ(KWBClient::getCodecEnabled(2), 1);
    int enabled = 0;
    int mode = 0;
    EXPECT_EQ(KWBClient::getAudioConfigEnabled(1, &enabled, &mode), 0);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(mode, 2) << "echo cancellation starts on with mode 2";
    // A null result pointer is refused with 171500, the code that an unknown call id and a buffer
    // of size 0 also get below.
    EXPECT_EQ(KWBClient::getAudioConfigEnabled(1, nullptr, &mode), 171500);
    std::vector<CameraInfo> cameras;
    // The return value is the number of cameras when it succeeds, so a caller must tell a count
    // from an error code such as the 171003 at the end.
    EXPECT_EQ(KWBClient::getCameraInfo(&cameras), 1);
    EXPECT_EQ(cameras.at(0).name, "Front Camera");
    EXPECT_EQ(KWBClient::selectCamera(0, 1, 15, 2, 0), 0);
    EXPECT_EQ(KWBClient::setVideoView(nullptr, nullptr), 0);
    EXPECT_EQ(KWBClient::getCurrentCall(), nullptr);
    MediaStatisticsInfo statistics;
    // No call exists, so any id is unknown. The same holds for the network figures and for the
    // dialled tone.
    EXPECT_EQ(KWBClient::getCallStatistics("none", 0, &statistics), 171500);
    std::int64_t values[5] = {};
    EXPECT_EQ(KWBClient::getNetworkStatistic("none", &values[0], &values[1], &values[2], &values[3], &values[4]),
              171500);
    EXPECT_EQ(KWBClient::sendDTMF("none", '1'), 171500);
    EXPECT_EQ(KWBClient::setUserData(2, "ward 3"), 0);
    // Eight bytes hold the six characters of the text and its terminator.
    char buffer[8];
    EXPECT_EQ(KWBClient::getUserData(2, buffer, sizeof buffer), 0);
    EXPECT_EQ(KWBClient::getUserData(2, buffer, 0), 171500);
    KWBClient::setVideoBitRates(500);
    KWBClient::setCallControlFlag(1);

    // Cleared so that the list below holds only what the network change caused.
    media->clearCalls();
    KWBClient::setNetworkType(NETWORK_WIFI, 0, "10.0.0.5", "shop", 0);
    EXPECT_EQ(media->calls(), std::vector<std::string>{"set_cellular_network(false)"})
        << "the media traffic follows the network";

    // From here the library is gone. The functions that return a code give 171003, while the two
    // status queries give 0 and the current call is null, so those values alone do not tell a
    // caller that the library has ended.
    KWBClient::unInitialize();
    EXPECT_EQ(KWBClient::enableLoudSpeaker(1), 171003);
    EXPECT_EQ(KWBClient::getLoudSpeakerStatus(), 0);
    EXPECT_EQ(KWBClient::getCodecEnabled(2), 0);
    EXPECT_EQ(KWBClient::getCurrentCall(), nullptr);
    EXPECT_EQ(KWBClient::setUserData(2, "x"), 171003);
    EXPECT_EQ(KWBClient::getCameraInfo(&cameras), 171003);
}

// The encoder works without the library being initialised, so no fixture is used.
TEST(KWBClientVoiceNoteTest, TheVoiceNoteEncoderMakesAmrFrames) {
    // Run first so that no encoder exists, whatever ran before in the same process. Its own result
    // is not checked for that reason.
    KWBClient::amrEncoderUninit();
    EXPECT_EQ(KWBClient::amrEncoderSetMode(0), -1) << "no encoder yet";
    std::int16_t samples[160];
    // A square wave: ten samples at -8000, ten at 8000 and so on. The 160 samples are one AMR
    // frame of 20 ms at 8 kHz.
    for (int i = 0; i < 160; ++i) samples[i] = static_cast<std::int16_t>(8000 * ((i / 10) % 2 ? 1 : -1));
    std::uint8_t out[64];
    EXPECT_EQ(KWBClient::amrEncode(samples, 160, out, sizeof out), -1);
    EXPECT_EQ(KWBClient::amrEncoderInit(), 0);
    EXPECT_EQ(KWBClient::amrEncoderSetMode(0), 0);
    // 4.75 kbit/s over 20 ms are 95 bits, which need 12 bytes, and the frame header adds one more.
    EXPECT_EQ(KWBClient::amrEncode(samples, 160, out, sizeof out), 13) << "4.75 kbit/s frames";
    EXPECT_EQ(KWBClient::amrEncoderUninit(), 0);
}

TEST_F(KWBClientTest, EachAuthTypeLogsInAndReportsTheReply) {
    // Pairs the type the application passes with the type that goes over the wire. They differ for
    // 4, which is sent as 1.
    struct Case {
        int authType;
        std::uint32_t sentType;
    };
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{4, 1}}) {
        // The first call checked below must belong to this round, so the calls of the login before
        // are dropped.
        recorder().clear();
        std::uint32_t clientNo = loginAndWait(c.authType);
        auto seen = logins.logins().back();
        EXPECT_TRUE(seen.accepted) << c.authType;
        EXPECT_EQ(seen.request.authtype(), c.sentType);
        EXPECT_EQ(seen.request.username(), kUser);
        EXPECT_EQ(seen.request.imei(), kDevice);
        EXPECT_EQ(seen.request.sdkversion(), "test-1.0");
        EXPECT_EQ(seen.request.network(), 1u);
        // Only type 3 sends the password field. For the others it must be absent, not empty.
        EXPECT_EQ(seen.request.has_pwd(), c.authType == 3);
        // The local connecting report comes first, then the service's reply.
        auto calls = recorder().calls();
        // Checked as fatal, since the next line takes the first call by its index.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0].reason, 100u);
        SlotCall done = recorder().waitFor("onConnect", clientNo);
        EXPECT_EQ(jsonMember(done.text, "connectorId"), "connector-1");
        EXPECT_EQ(rawMember(done.text, "version"), std::to_string(fakeim::FakeLoginService::kVersion));
        EXPECT_EQ(rawMember(done.text, "historyver"), std::to_string(fakeim::FakeLoginService::kHistoryVersion));
        EXPECT_EQ(jsonMember(done.text, "authState"), "0");
        EXPECT_TRUE(KWBClient::core()->connection().g_bAuthState());
    }
}

TEST_F(KWBClientTest, SendsTextsAndReceivesTheReplyAsAPush) {
    loginAndWait();
    // One character more than the 200 of the other text. The two lengths sit on either side of the
    // limit above which a text is compressed.
    std::string longText(201, 'x');
    std::uint32_t shortNo = 0;
    std::uint32_t longNo = 0;
    ASSERT_EQ(KWBClient::sendTextMessage(&shortNo, 1, "peer01", std::string(200, 'y').c_str(), "data", "f.txt"), 0);
    // Switched on between the two sends, so that the first goes out plain and the second
    // encrypted, and one test sees both forms.
    ASSERT_EQ(KWBClient::setEncryptEnabled(1), 0);
    ASSERT_EQ(KWBClient::sendTextMessage(&longNo, 2, "peer01", longText.c_str(), nullptr, "voice.amr"), 0);
    // Both results are awaited before the requests are read, so both are in the list by then.
    EXPECT_EQ(recorder().waitFor("onSendMessage", shortNo).reason, 200u);
    EXPECT_EQ(recorder().waitFor("onSendMessage", longNo).reason, 200u);

    auto sent = requestsOf(29);
    ASSERT_EQ(sent.size(), 2u);
    auto plain = parsed<SendMsgInner>(sent[0].plainData);
    // The message type 1 is what a receiver assumes when the field is absent, so it is not sent,
    // whereas the 2 of the second message is.
    EXPECT_FALSE(plain.has_msgtype());
    EXPECT_FALSE(plain.has_msgcompresslen());
    EXPECT_FALSE(plain.has_msgfilename()) << "texts carry no file name";
    EXPECT_EQ(plain.msgcontent(), std::string(200, 'y'));
    EXPECT_EQ(plain.msgdomain(), "data");
    EXPECT_FALSE(sent[0].envelope.has_protoencrypt());
    EXPECT_NE(sent[1].envelope.protoencrypt(), 0u);
    auto compressed = parsed<SendMsgInner>(sent[1].plainData);
    EXPECT_EQ(compressed.msgtype(), 2u);
    // The field holds the length before compression, 201, which tells the receiver how much to
    // expect after inflating. The content itself is shorter.
    EXPECT_EQ(compressed.msgcompresslen(), 201u);
    EXPECT_EQ(compressed.msgfilename(), "voice.amr");
    EXPECT_LT(compressed.msgcontent().size(), 201u);

    PushMsgInner reply;
    // Well above 2 to the power 53, where a double no longer holds every whole number. A version
    // must pass from the wire to the callback and the JSON without going through one.
    reply.set_version(1ull << 61);
    reply.set_msgid("m-1");
    reply.set_msgsender("peer01");
    reply.set_msgreceiver(kUser);
    reply.set_msgdomain("ud");
    reply.set_sendernickname("Peer");
    reply.set_msgcontent("thanks");
    fake.push(19, codec(reply), true, 200);
    SlotCall got = recorder().waitFor([](const SlotCall& c) { return c.slot == "onReceiveMessage"; });
    EXPECT_EQ(got.version, 1ull << 61);
    EXPECT_EQ(rawMember(got.text, "version"), std::to_string(1ull << 61));
    EXPECT_EQ(jsonMember(got.text, "msgContent"), "thanks");
    EXPECT_EQ(jsonMember(got.text, "msgDomain"), "dWQ=") << "user data of a text is base64";
    EXPECT_EQ(jsonMember(got.text, "msgSenderNick"), "Peer");
    // The push has no message type, and the text given to the application fills in 1 for it.
    EXPECT_EQ(jsonMember(got.text, "msgType"), "1");
}

TEST_F(KWBClientTest, PushesAreConfirmedEveryTenthWithTheStoredVersion) {
    loginAndWait();
    // The confirmation must carry what the application says it has stored, not the number of the
    // last push. This value is far from any version pushed below, so the two cannot be confused.
    recorder().storedVersion = (1ull << 55) + 7;
    PushMsgInner message;
    message.set_msgcontent("hello");
    PushMsgNotifyInner notice;
    for (int i = 1; i <= 20; ++i) {
        // Every fifth push is a notice, with the versions 105, 110, 115 and 120, and the other 16
        // are messages. Both kinds count towards the ten.
        if (i % 5 == 0) {
            notice.set_version(static_cast<std::uint64_t>(100 + i));
            fake.push(18, codec(notice), false, 200);
        } else {
            message.set_version(static_cast<std::uint64_t>(i));
            fake.push(19, codec(message), false, 200);
        }
        // Waits for the first confirmation before pushing on, so that two confirmations come out
        // separately and not as one late one.
        if (i == 10) {
            ASSERT_TRUE(waitForRequestsOf(15, 1));
        }
    }
    ASSERT_TRUE(waitForRequestsOf(15, 2));
    auto confirms = requestsOf(15);
    ASSERT_EQ(confirms.size(), 2u);
    EXPECT_EQ(parsed<ConfirmMsgInner>(confirms[0].plainData).version(), (1ull << 55) + 7);
    // The notice with version 120 is the last push, so once it has been reported the counts below
    // are final.
    recorder().waitFor([](const SlotCall& c) { return c.slot == "onReceiveMessageVersion" && c.version == 120; });
    EXPECT_EQ(recorder().count("onReceiveMessageVersion"), 4u);
    EXPECT_EQ(recorder().count("onReceiveMessage"), 16u);

    PushMsgInner noVersion;
    noVersion.set_msgcontent("dropped");
    // Followed by a valid push on the same connection. When version 99 has arrived, the one before
    // it has been dealt with too, and the count rises from 16 to 17 and not to 18.
    fake.push(19, codec(noVersion), false, 200);
    message.set_version(99);
    fake.push(19, codec(message), false, 200);
    recorder().waitFor([](const SlotCall& c) { return c.version == 99; });
    EXPECT_EQ(recorder().count("onReceiveMessage"), 17u) << "a push without version is dropped";
}

TEST_F(KWBClientTest, SyncReportsStoredMessagesAndInflateFailures) {
    // The handler picks its answer by the versions asked for: two stored messages, one that cannot
    // be inflated, or an empty reply for anything else.
    fake.respond(27, [](const fakeim::Received& request) {
        SyncMsgInner asked;
        MsgLiteBuffer::Parse(&asked, request.plainData);
        SyncMsgRespInner answer;
        fakeim::Reply reply;
        reply.scramble = true;
        if (asked.version() == "7,8") {
            InstantMessage* first = answer.add_syncmessages();
            std::string body(300, 'z');
            // The worst-case size is reserved first, and the string is cut to the real size after
            // compressing. Without the cut, the content would end in leftover zeros.
            uLongf length = compressBound(body.size());
            std::string packed(length, '\0');
            compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(body.data()),
                      body.size(), 6);
            packed.resize(length);
            first->set_version(7);
            first->set_msgcontent(packed);
            // The size after inflating, not that of the packed bytes. A length in this field is
            // also what marks the content as compressed.
            first->set_msgcompresslen(300);
            InstantMessage* second = answer.add_syncmessages();
            // Above 2 to the power 63, so a signed type would turn it negative and a double would
            // lose the 5.
            second->set_version((1ull << 63) + 5);
            second->set_msgtype(9);
            second->set_msgdomain("cmd");
            second->set_zkqevent(53);
        } else if (asked.version() == "9") {
            InstantMessage* broken = answer.add_syncmessages();
            // Plain text that claims to be 50 bytes compressed, which makes the inflating fail.
            broken->set_msgcontent("not zlib");
            broken->set_msgcompresslen(50);
        }
        reply.protodata = codec(answer);
        return std::vector<fakeim::Reply>{reply};
    });
    loginAndWait();
    std::uint32_t full = 0, broken = 0, empty = 0;
    ASSERT_EQ(KWBClient::syncMessage(&full, "7,8"), 0);
    ASSERT_EQ(KWBClient::syncMessage(&broken, "9"), 0);
    ASSERT_EQ(KWBClient::syncMessage(&empty, "10"), 0);

    SlotCall got = recorder().waitFor("onSyncMessage", full);
    EXPECT_EQ(got.reason, 200u);
    // The parsed tree belongs to the test and is deleted after the last use of its items.
    cJSON* root = cJSON_Parse(got.text.c_str());
    cJSON* list = cJSON_GetObjectItem(root, "messages");
    ASSERT_EQ(cJSON_GetArraySize(list), 2);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 0), "msgContent")->valuestring, std::string(300, 'z'));
    // The user data of this message, which has type 9, comes as it is, while that of a text is
    // given as base64.
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetArrayItem(list, 1), "msgDomain")->valuestring, std::string("cmd"));
    cJSON_Delete(root);
    // Searched for as text because cJSON keeps numbers as doubles, which cannot hold this value
    // exactly.
    EXPECT_NE(got.text.find("\"version\":\t" + std::to_string((1ull << 63) + 5)), std::string::npos) << got.text;
    EXPECT_NE(got.text.find("\"zkqEvent\":\t53"), std::string::npos);

    SlotCall failed = recorder().waitFor("onSyncMessage", broken);
    // The failure has a code of its own, and the text still comes with it and holds the content as
    // it was received.
    EXPECT_EQ(failed.reason, 171142u);
    EXPECT_NE(failed.text.find("not zlib"), std::string::npos);
    SlotCall none = recorder().waitFor("onSyncMessage", empty);
    EXPECT_EQ(none.reason, 200u);
    EXPECT_EQ(none.text, "");
}

// One 1 MiB frame can carry thousands of small bodies that each inflate to
// 1 MiB: past what one reply may hand out, the reply is refused as undecodable.
TEST_F(KWBClientTest, ASyncReplyBeyondTheTextLimitIsRefused) {
    fake.respond(27, [](const fakeim::Received&) {
        // A run of one letter shrinks to a very small part of its size, so nine copies fit easily
        // into one frame.
        std::string body(1048576, 'a');
        uLongf length = compressBound(body.size());
        std::string packed(length, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(body.data()),
                  body.size(), 6);
        packed.resize(length);
        SyncMsgRespInner answer;
        // Nine messages of 1 MiB each are about 9 MiB of text once inflated, and each one alone
        // has a valid length. Only their sum goes beyond what a reply may give.
        for (int i = 0; i < 9; ++i) {
            InstantMessage* stored = answer.add_syncmessages();
            stored->set_version(static_cast<std::uint64_t>(i + 1));
            stored->set_msgcontent(packed);
            stored->set_msgcompresslen(static_cast<std::uint32_t>(body.size()));
        }
        fakeim::Reply reply;
        reply.protodata = codec(answer);
        return std::vector<fakeim::Reply>{reply};
    });
    loginAndWait();
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::syncMessage(&clientNo, "1,9"), 0);
    SlotCall got = recorder().waitFor("onSyncMessage", clientNo);
    EXPECT_EQ(got.reason, 171132u);
    // Prints the size rather than the text, which could run to megabytes.
    EXPECT_TRUE(got.text.empty()) << got.text.size() << " bytes of text";
}

// The service ends the session with a pushed auth state 1: the token goes, the
// connection is paused, no re-login follows, and the application hears why.
TEST_F(KWBClientTest, AnAuthStatePushEndsTheSession) {
    loginAndWait();
    // Taken before the push, as the comparison at the end needs it to show that no login was
    // added.
    const std::size_t loginsBefore = logins.logins().size();
    UserAuthRespInner push;
    push.set_authstate(1);
    push.set_kickofftext("您的账号已在其他设备登录");
    // Set so that its absence can be checked: the text given to the application must leave the
    // connector id empty for a push.
    push.set_connectorid("not read from a push");
    fake.push(6, codec(push), false, 200);
    // The client number 0 stands for a result that answers no request, which sets it apart from
    // the result of the login before.
    SlotCall told = recorder().waitFor([](const SlotCall& c) { return c.slot == "onConnect" && c.clientNo == 0; });
    ASSERT_EQ(told.slot, "onConnect");
    EXPECT_EQ(told.reason, 200u);
    EXPECT_EQ(jsonMember(told.text, "authState"), "1");
    EXPECT_EQ(jsonMember(told.text, "kickoffText"), "您的账号已在其他设备登录");
    EXPECT_EQ(jsonMember(told.text, "connectorId"), "");
    DravikCore* core = KWBClient::core();
    EXPECT_FALSE(core->connection().g_bAuthState());
    EXPECT_EQ(core->connection().m_regState(), 0);
    EXPECT_FALSE(core->loginSession().holdsToken());
    // 86,400,000 ms are a whole day, so the pause is in effect a keep-alive interval too long to
    // matter.
    EXPECT_EQ(core->connection().g_keepAliveIntervalMs(), 86400000) << "paused";

    fake.dropConnections();
    std::uint32_t clientNo = 0;
    // The request is accepted and gets its number even though the connection is gone. The failure
    // comes later through the slot, and waiting for it gives a wrong re-login time to show before
    // the logins are counted.
    ASSERT_EQ(KWBClient::syncMessage(&clientNo, "1"), 0);
    EXPECT_EQ(recorder().waitFor("onSyncMessage", clientNo).reason, 171139u) << "no connection any more";
    EXPECT_EQ(logins.logins().size(), loginsBefore) << "no re-login";
}

// Once the application logged out no login is wanted: a connection state
// the core reports before the logout's reply reaches the application with
// 171004, and the connection is paused.
TEST_F(KWBClientTest, AConnectionStateWhileNoLoginIsWantedIsReportedAs171004) {
    loginAndWait();
    // Holds back the logout's reply, so that the push falls between the request and the end of the
    // logout.
    fake.holdReplies(21);
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::logout(&clientNo), 0);
    // The push may only go out once the service has the logout. Before that, the login could still
    // count as wanted.
    ASSERT_TRUE(waitForRequestsOf(21, 1));
    UserAuthRespInner push;
    push.set_authstate(1);
    push.set_kickofftext("kicked");
    fake.push(6, codec(push), false, 200);
    SlotCall told = recorder().waitFor([](const SlotCall& c) { return c.slot == "onConnect" && c.clientNo == 0; });
    ASSERT_EQ(told.slot, "onConnect");
    // The same push gives 200 while a login is wanted, as the test above shows, and only the code
    // differs: the kick-off text is still handed over.
    EXPECT_EQ(told.reason, 171004u);
    EXPECT_EQ(jsonMember(told.text, "kickoffText"), "kicked");
    EXPECT_EQ(KWBClient::core()->connection().g_keepAliveIntervalMs(), 86400000) << "paused";
}

// An application that wants no message slots still has its pushes counted
// and confirmed: the core's step runs without the slot behind it.
TEST_F(KWBClientTest, TheCoresStepRunsWithoutTheApplicationsSlot) {
    // The fixture has already initialised the library with the full table, and a second
    // initialisation would be refused.
    ASSERT_EQ(KWBClient::unInitialize(), 0);
    // A copy with one slot taken out. The other slots still reach the recorder.
    KWBCallbackInterface withoutMessages = table;
    withoutMessages.onReceiveMessage = nullptr;
    ASSERT_EQ(KWBClient::initialize(&withoutMessages), 0);
    // Set again for the new core, which is to log in to the same fake service.
    ASSERT_EQ(KWBClient::setServiceAddress("test-1.0", "127.0.0.1", port, "127.0.0.1", 1), 0);
    loginAndWait();
    recorder().storedVersion = 42;
    PushMsgInner message;
    message.set_msgcontent("hello");
    for (int i = 1; i <= 10; ++i) {
        message.set_version(static_cast<std::uint64_t>(i));
        fake.push(19, codec(message), false, 200);
    }
    ASSERT_TRUE(waitForRequestsOf(15, 1));
    // Ten pushes bring one confirmation, and it carries the recorder's stored version, so neither
    // the counting nor the version depends on the missing slot.
    EXPECT_EQ(parsed<ConfirmMsgInner>(requestsOf(15)[0].plainData).version(), 42u);
    EXPECT_EQ(recorder().count("onReceiveMessage"), 0u);
}

// A login reply is read whichever login it answers, one that no login of
// this client asked for too: its orders are followed and its result reaches
// the application.
TEST_F(KWBClientTest, ALoginReplyIsReadWhicheverLoginItAnswers) {
    std::uint32_t clientNo = loginAndWait();
    UserAuthRespInner reply;
    reply.set_authstate(1);
    reply.set_kickofftext("signed in elsewhere");
    // The reply brings a token together with auth state 1. The state has to win, or the client
    // would hold a token for a session that has ended.
    reply.set_authtoken("token-of-nobody");
    IpSpeedTestPolicy* speedTest = reply.mutable_ipspeedtestpolicy();
    speedTest->set_uploadpolicy(1);
    ServerAddr* probed = speedTest->add_serveraddr();
    probed->set_ip("127.0.0.1");
    probed->set_port(9);
    // The envelope is put together by hand to choose its client number. Adding 1000 to the last
    // number gives one that this client has not handed out.
    MsgLiteInner envelope;
    envelope.set_prototype(kLoginType);
    envelope.set_protoclientno(clientNo + 1000);
    envelope.set_protoerrorcode(200);
    envelope.set_protodata(codec(reply));
    fake.sendRaw(fakeim::FakeImService::frame(envelope));

    const SlotCall result = recorder().waitFor("onConnect", clientNo + 1000);
    EXPECT_EQ(result.reason, 200u);
    EXPECT_NE(result.text.find("signed in elsewhere"), std::string::npos);
    EXPECT_FALSE(KWBClient::core()->loginSession().holdsToken()) << "auth state 1 drops the token it brought";
    EXPECT_FALSE(KWBClient::core()->connection().g_bAuthState());
    // The order lists one server address, so one result is expected.
    EXPECT_EQ(KWBClient::core()->transfers().m_speedTestExpected(), 1) << "its speed test ordered";
}

// The log order of a login reply reaches the application (and the core's log
// step) before the login result.
TEST_F(KWBClientTest, TheLoginReplysLogOrderReachesTheApplication) {
    UserAuthRespInner fields;
    LogUploadPolicy* order = fields.mutable_loguploadpolicy();
    order->set_enablelog(1);
    order->set_level(3);
    order->set_policy(2);
    // The timeout is in minutes: 30 become the 1,800 seconds by which the deadline lies ahead.
    order->set_timeout(30);
    logins.addReplyFields(fields);
    // Taken before the login, so that the deadline can be bounded from both sides, with the time
    // now as the upper end, without a clock set by the test.
    const std::int64_t before = std::time(nullptr);
    std::uint32_t clientNo = loginAndWait();
    auto calls = recorder().calls();
    auto trace = std::find_if(calls.begin(), calls.end(),
                              [](const SlotCall& c) { return c.slot == "onReceiveServerEnableTrace"; });
    ASSERT_NE(trace, calls.end());
    EXPECT_EQ(trace->text, "enable=1,level=3,policy=2");
    // For this slot the recorder keeps the deadline in its version member.
    const auto deadline = static_cast<std::int64_t>(trace->version);
    EXPECT_GE(deadline, before + 1800);
    EXPECT_LE(deadline, std::time(nullptr) + 1800);
    // The reason 200 is part of the condition because the slot is also called with 100 while the
    // login is only connecting.
    auto result = std::find_if(calls.begin(), calls.end(), [&](const SlotCall& c) {
        return c.slot == "onConnect" && c.clientNo == clientNo && c.reason == 200;
    });
    EXPECT_LT(trace - calls.begin(), result - calls.begin()) << "the order before the login result";
}

TEST_F(KWBClientTest, LogoutEndsTheSessionAndKeepsTheLoginData) {
    loginAndWait();
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::logout(&clientNo), 0);
    EXPECT_EQ(recorder().waitFor("onLogOut", clientNo).reason, 200u);
    EXPECT_FALSE(KWBClient::core()->connection().g_bAuthState());
    EXPECT_FALSE(KWBClient::core()->connection().g_bLoginRequested());
    ASSERT_TRUE(waitForRequestsOf(21, 1));
    EXPECT_EQ(parsed<LogoutInner>(requestsOf(21)[0].plainData).deviceno(), kDevice);
    // The login data outlives the logout, while the token and both login flags are gone.
    LoginData kept = KWBClient::core()->loginSession().data();
    EXPECT_EQ(kept.secret, kPassword) << "until the next login replaces them";
    EXPECT_EQ(kept.userName, kUser);
    EXPECT_FALSE(KWBClient::core()->loginSession().holdsToken()) << "the pause drops the token";
}

TEST_F(KWBClientTest, ADroppedConnectionLogsInAgainWithTheToken) {
    loginAndWait();
    // Read before the connection is dropped, as the new login may bring another token and the old
    // one is what must be sent.
    std::string token = logins.lastToken();
    std::uint32_t pendingNo = 0;
    fake.script(29, {});  // the service never answers this send
    ASSERT_EQ(KWBClient::sendTextMessage(&pendingNo, 1, "peer01", "lost?", nullptr, nullptr), 0);
    // The send has to be on its way when the connection drops, since the test is about a request
    // that waits for its reply through a re-login.
    ASSERT_TRUE(waitForRequestsOf(29, 1));
    fake.dropConnections();
    ASSERT_TRUE(waitForRelogin());
    auto relogin = logins.logins().back();
    EXPECT_EQ(relogin.request.authtype(), 2u);
    // The token travels in the envelope and not in the login message itself.
    EXPECT_EQ(relogin.prototoken, token);
    EXPECT_FALSE(relogin.request.has_username()) << "a token login sends only type, network and token";
    EXPECT_EQ(recorder().waitFor("onSendMessage", pendingNo).reason, 171141u) << "cancelled by the re-login";
    EXPECT_EQ(KWBClient::core()->connection().m_regState(), 2);
}

TEST_F(KWBClientTest, NoCredentialReachesTheTraceLog) {
    std::string path = ::testing::TempDir() + "kwb-credentials.log";
    std::remove(path.c_str());
    KWBClient::setTraceFlag(1, path.c_str(), 3, nullptr, nullptr, 0, 0);
    // The fixed secrets come first. The signatures and tokens join the list as the logins produce
    // them, so that the search at the end covers them too.
    std::vector<std::string> secrets{kPassword, kAppToken};
    for (int authType : {1, 3, 4}) {
        loginAndWait(authType);
        UserAuthInner sent = logins.logins().back().request;
        if (sent.has_sig()) secrets.push_back(sent.sig());
    }
    secrets.push_back(logins.lastToken());
    // Forces a login with the held token, the one path on which the token itself is sent.
    fake.dropConnections();
    ASSERT_TRUE(waitForRelogin());
    EXPECT_EQ(logins.logins().back().request.authtype(), 2u) << "the held token went out";
    secrets.push_back(logins.lastToken());
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::logout(&clientNo), 0);
    recorder().waitFor("onLogOut", clientNo);
    // Switched off before the file is read, so that what was traced is complete in it.
    KWBClient::setTraceFlag(0, nullptr, 0, nullptr, nullptr, 0, 0);

    std::ifstream file(path);
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Together with the next check this makes the search below mean something: an absent secret
    // proves nothing if nothing was traced.
    EXPECT_GT(recorder().traceLinesWith("Asynlogin"), 0u) << "the trace was on";
    EXPECT_NE(written.find("AsynRelogin"), std::string::npos) << "the trace file was written";
    for (const std::string& secret : secrets) {
        // An empty text is found in any other, so a missing secret is reported here and not as a
        // leak.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(recorder().traceLinesWith(secret), 0u) << secret;
        EXPECT_EQ(written.find(secret), std::string::npos) << secret;
    }
    std::remove(path.c_str());
}

TEST_F(KWBClientTest, NetworkChangesLogInAgainOrSendAKeepAlive) {
    loginAndWait();
    KWBClient::setNetworkType(NETWORK_WIFI, 0, "10.0.0.5", "shop-wifi", 0);
    ASSERT_TRUE(waitForRelogin()) << "3G to Wi-Fi";
    // Counted after the re-login, so that the next step can show that no further one followed.
    std::size_t loginsSoFar = logins.logins().size();
    EXPECT_EQ(KWBClient::core()->connection().g_keepAliveIntervalMs(), 180000);

    // The number of keep-alives so far is read before the call, as one sent right after it must
    // count as new.
    int beats = fake.beatsReceived();
    KWBClient::setNetworkType(NETWORK_WIFI, 0, "10.0.0.5", "shop-wifi", 0);
    EXPECT_TRUE(fake.waitForBeats(beats + 1, 5000)) << "same Wi-Fi: one keep-alive";
    EXPECT_EQ(logins.logins().size(), loginsSoFar);

    // Cleared before the next change, so that the results of the earlier logins are not taken for
    // the one awaited.
    recorder().clear();
    KWBClient::setNetworkType(NETWORK_NONE, 0, nullptr, nullptr, 0);
    EXPECT_EQ(KWBClient::core()->connection().g_NetworkType(), NETWORK_OTHER);
    ASSERT_TRUE(waitForRelogin()) << "none counts as other";

    recorder().clear();
    KWBClient::appEnterBackground();
    // In the background no login is wanted and the registration state becomes 3, so the client
    // does not sign in again by itself.
    EXPECT_FALSE(KWBClient::core()->connection().g_bLoginRequested());
    EXPECT_EQ(KWBClient::core()->connection().m_regState(), 3);
    // The network is the same as before, and only the last argument, now 1, differs. That is
    // enough to ask for a login again.
    KWBClient::setNetworkType(NETWORK_OTHER, 0, nullptr, nullptr, 1);
    EXPECT_TRUE(KWBClient::core()->connection().g_bLoginRequested());
    ASSERT_TRUE(waitForRelogin()) << "back in the foreground";
}

TEST_F(KWBClientTest, ARefusedLoginEndsTheSession) {
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::login(&clientNo, kUser, "wrong", kAppId, 1, kDevice, NETWORK_WIFI, 1, 3, nullptr), 0);
    // The code is the service's own and reaches the application unchanged.
    EXPECT_EQ(recorder().waitFor("onConnect", clientNo).reason, fakeim::FakeLoginService::kRefused);
    EXPECT_FALSE(KWBClient::core()->connection().g_bAuthState());
    EXPECT_EQ(KWBClient::core()->connection().m_regState(), 0);
    EXPECT_FALSE(KWBClient::core()->loginSession().holdsToken());
}

TEST_F(KWBClientTest, ARequestWithoutReplyTimesOut) {
    loginAndWait();
    // Starts at the real time so that the clock does not jump when it is replaced. It is atomic
    // because the library's threads read it while the test moves it.
    std::atomic<std::int64_t> now{os_get_time_ms()};
    os_set_clock([&now] { return now.load(); });
    fake.script(29, {});
    std::uint32_t clientNo = 0;
    ASSERT_EQ(KWBClient::sendTextMessage(&clientNo, 1, "peer01", "anyone?", nullptr, nullptr), 0);
    // The request has to be out before the clock moves, otherwise it would get the later time as
    // its start and not be overdue.
    ASSERT_TRUE(waitForRequestsOf(29, 1));
    // 31 seconds ahead, just enough to put the request past its time-out without waiting for real.
    now += 31000;
    // The transport may be asleep on the real clock, so it is woken to look at the new time.
    KWBClient::core()->transport().tool_1_wakeup();
    EXPECT_EQ(recorder().waitFor("onSendMessage", clientNo).reason, 171137u);
    // Ended before the clock is put back, because the clock function refers to a local variable
    // and no thread may call it after the test returns.
    KWBClient::unInitialize();
    os_set_clock(nullptr);
}

// A login the application started that timed out leaves the table once its
// time-out is handled: the next login the user starts is not refused as
// another one still waiting.
TEST_F(KWBClientTest, ALoginThatTimedOutHoldsBackNoLaterLogin) {
    std::atomic<std::int64_t> now{os_get_time_ms()};
    os_set_clock([&now] { return now.load(); });
    // The service takes requests in but answers none, so the login stays waiting until its time
    // runs out.
    fake.setSilent(true);
    std::uint32_t first = 0;
    ASSERT_EQ(KWBClient::login(&first, kUser, kPassword, kAppId, 1, kDevice, NETWORK_WIFI, 1, 3, nullptr), 0);
    ASSERT_TRUE(waitForRequestsOf(20, 1));
    now += 31000;
    KWBClient::core()->transport().tool_1_wakeup();
    EXPECT_EQ(
        recorder().waitFor([&](const SlotCall& c) { return c.slot == "onConnect" && c.reason == 171137u; }).clientNo,
        first);
    // The call fills this count as well, but only the returned number matters here.
    std::size_t logins = 0;
    EXPECT_EQ(KWBClient::core()->serviceManage().CountPending(kLoginType, logins), 0u);

    std::uint32_t second = 0;
    // While the first login was still waiting, this call would be refused with 171143.
    EXPECT_EQ(KWBClient::login(&second, kUser, kPassword, kAppId, 1, kDevice, NETWORK_WIFI, 1, 3, nullptr), 0);
    KWBClient::unInitialize();
    os_set_clock(nullptr);
}

// The requests still waiting when the library is uninitialised get no
// result: the core goes without answering them.
TEST_F(KWBClientTest, UninitialiseLeavesTheRequestsStillWaitingUnanswered) {
    loginAndWait();
    fake.setSilent(true);
    for (int i = 0; i < 50; ++i) {
        std::uint32_t clientNo = 0;
        ASSERT_EQ(KWBClient::sendTextMessage(&clientNo, 1, "peer01", "in flight", nullptr, nullptr), 0);
    }
    ASSERT_EQ(KWBClient::unInitialize(), 0);
    // The calls are read after the library has ended, when no thread of it is left to add one.
    auto calls = recorder().calls();
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const SlotCall& c) { return c.slot == "onSendMessage"; }));
}

TEST_F(KWBClientTest, UninitialiseWithRequestsInFlight) {
    loginAndWait();
    fake.setSilent(true);
    // Many requests are left open so that the end of the library comes while sending is still
    // going on. Here only a clean end and a fresh start are checked.
    for (int i = 0; i < 200; ++i) {
        std::uint32_t clientNo = 0;
        ASSERT_EQ(KWBClient::sendTextMessage(&clientNo, 1, "peer01", "in flight", nullptr, nullptr), 0);
    }
    EXPECT_EQ(KWBClient::unInitialize(), 0);
    EXPECT_EQ(KWBClient::core(), nullptr);
    // A new start must work at once, with nothing left over from the core that went with its
    // requests still open.
    ASSERT_EQ(KWBClient::initialize(&table), 0);
    EXPECT_FALSE(KWBClient::core()->connection().g_bLoginRequested()) << "a new core wants no login";
}

}  // namespace
