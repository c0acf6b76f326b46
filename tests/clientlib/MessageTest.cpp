// Messages: sending texts and attachments (success, service error, the
// core's time-out, refusals that never reach the core), receiving every
// body type and group notices, downloads and the desk.

#include "PushMsgNotify.pb.h"
#include "SendMsg.pb.h"
#include "SyncMsg.pb.h"
#include "SyncMsgResp.pb.h"
#include "ZKQEventData.pb.h"
#include "clientlib/MessageVersionStore.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/MainLoop.h"
#include "servicecore/source/KWBClient.h"
#include "wire/MsgLiteBuffer.h"
#include "servicecore/source/servicecore.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/clientlib/FacadeFixture.h"
#include "tools/sandbox/files/FileServer.h"

#include <atomic>
#include <fstream>

namespace {

// Drives the device's message manager against a fake service and checks both ends: the completion
// and the message's state on the client, and the requests the service got, read back by number
// with requestsOf. Answers are scripted with fake.script before the step that needs them, pushes
// are fed in by the test, and what arrives is read from the recording delegate. Where a test must
// show that nothing more comes, it calls settleBriefly before it counts. AttachmentTest runs the
// same facade with a local file server beside it.
class MessageTest : public FacadeTest {
protected:
    // Sets only the receiver, the body and the user data, so whatever else a test finds in the
    // message later, such as its sender or its state, was not put there by the test.
    std::shared_ptr<RVMessage> textTo(const std::string& to, const std::string& text) {
        auto message = std::make_shared<RVMessage>();
        message->to = to;
        message->messageBody = std::make_shared<RVTextMessageBody>(text);
        message->userData = R"({"user_name":"王"})";
        return message;
    }
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned. A file of the same name is overwritten.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const auto path = std::filesystem::temp_directory_path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
};

TEST_F(MessageTest, SendsATextAndReportsTheServiceResult) {
    signIn();
    auto message = textTo("member01", "你好");
    Outcome<std::shared_ptr<RVMessage>> sent;
    device->messageManager()->sendMessage(message, sent.completion());
    // Checked before any waiting: the message already counts as being sent when the call returns,
    // and the outcome later moves it to kSent or kFailed.
    EXPECT_EQ(message->messageState, RVMessage::kSending);
    ASSERT_TRUE(waitFor(sent));
    // Success comes through the error object too, as code 200, so a caller has to compare the code
    // and cannot take the presence of an error for a failure.
    EXPECT_EQ(sent.error().errorCode, 200);
    EXPECT_EQ(message->messageState, RVMessage::kSent);
    EXPECT_EQ(message->from, kAccount);
    SendMsgInner request;
    // Sends are recorded under 29. Parse returns 0 when the payload could be read, so the fields
    // below are what really went over the wire.
    ASSERT_EQ(MsgLiteBuffer::Parse(&request, requestsOf(29).back().plainData), 0);
    EXPECT_EQ(request.msgreceiver(), "member01");
    EXPECT_EQ(request.msgcontent(), "你好");
    // The user data travels unchanged in a field of its own, apart from the text.
    EXPECT_EQ(request.msgdomain(), R"({"user_name":"王"})");

    fakeim::Reply refused;
    // The service's own code must reach the completion as it is, not turned into a general failure
    // code.
    refused.code = 580010;
    fake.script(29, {refused});
    auto silenced = textTo("g0001", "hello");
    Outcome<std::shared_ptr<RVMessage>> failed;
    device->messageManager()->sendMessage(silenced, failed.completion());
    ASSERT_TRUE(waitFor(failed));
    EXPECT_EQ(failed.error().errorCode, 580010);
    EXPECT_EQ(silenced->messageState, RVMessage::kFailed);
    // Nothing in this test sets the flag; only the receiver g0001 was given.
    EXPECT_TRUE(silenced->isGroup);
}

TEST_F(MessageTest, AnUnansweredSendEndsInTheCoresTimeOutOnce) {
    signIn();
    std::atomic<std::int64_t> now{os_get_time_ms()};
    // The core takes its time from this function, so a long time-out passes without real waiting.
    // The value is atomic because the core may read it on another thread while the test moves it.
    os_set_clock([&now] { return now.load(); });
    fake.script(29, {});  // never answered
    auto message = textTo("member01", "anyone there?");
    Outcome<std::shared_ptr<RVMessage>> sent;
    device->messageManager()->sendMessage(message, sent.completion());
    // The request has to be out before the clock jumps. If the clock moved first, the send would
    // start at the later time and its time-out would still lie ahead.
    ASSERT_TRUE(waitUntil([this] { return !requestsOf(29).empty(); }));
    // 31,000 ms carries the send past the core's limit for an answer. The wake-up then makes the
    // transport look at the new time instead of sleeping on by the old one.
    now += 31000;
    KWBClient::core()->transport().tool_1_wakeup();
    ASSERT_TRUE(waitFor(sent));
    EXPECT_EQ(sent.error().errorCode, 171137);
    EXPECT_EQ(message->messageState, RVMessage::kFailed);
    settleBriefly();
    // The pause gives a second completion the chance to show itself; the wait above would be
    // content with the first.
    EXPECT_EQ(sent.calls, 1);
    os_set_clock(nullptr);
}

TEST_F(MessageTest, RefusalsNeverReachTheCoreAndComeAfterTheCall) {
    // The message is held as a function, so each case builds its own when its turn comes and no
    // case sees the state another one left.
    struct Case {
        const char* name;
        bool signedIn;
        std::function<std::shared_ptr<RVMessage>()> message;
        std::int64_t code;
    };
    // The inner lambda copies both strings, since it runs in the loop below, long after the
    // parameters of this call are gone.
    auto text = [this](std::string to, std::string body) { return [=, this] { return textTo(to, body); }; };
    // The order matters: the loop signs in at the first case that asks for it and never signs out
    // again, so a case that must run signed out has to stand before all the others.
    const Case cases[] = {
        {"not signed in", false, text("member01", "hi"), 170003},
        {"no receiver", true, text("", "hi"), 170002},
        {"2049 characters", true, text("member01", std::string(2049, 'a')), 170001},
        {"2049 Chinese characters", true,
         text("member01",
              [] {
                  std::string s;
                  // Each of these characters takes three bytes in UTF-8, so the text is 2049
                  // characters but 6147 bytes.
                  for (int i = 0; i < 2049; ++i) s += "字";
                  return s;
              }()),
         170001},
        {"no body", true,
         [] {
             // A receiver without a body gets the same code as a body without a receiver.
             auto m = std::make_shared<RVMessage>();
             m->to = "member01";
             return m;
         },
         170002},
        {"an attachment without a path", true,
         [] {
             auto m = std::make_shared<RVMessage>();
             m->to = "member01";
             // The display name alone is not enough; without a local path there is nothing to
             // upload.
             m->messageBody = std::make_shared<RVImageMessageBody>("", "none.jpg");
             return m;
         },
         170002},
    };
    bool signedIn = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn && !signedIn) {
            signIn();
            signedIn = true;
        }
        auto message = c.message();
        Outcome<std::shared_ptr<RVMessage>> outcome;
        device->messageManager()->sendMessage(message, outcome.completion());
        // Even a refusal known at once must not run the completion inside the call, so a caller
        // can finish its own work before it is called back.
        EXPECT_EQ(outcome.calls, 0);
        ASSERT_TRUE(waitFor(outcome));
        EXPECT_EQ(outcome.error().errorCode, c.code);
        EXPECT_EQ(message->messageState, RVMessage::kFailed);
    }
    auto exactly = textTo("member01", std::string(2048, 'a'));
    Outcome<std::shared_ptr<RVMessage>> accepted;
    device->messageManager()->sendMessage(exactly, accepted.completion());
    ASSERT_TRUE(waitFor(accepted));
    EXPECT_EQ(accepted.error().errorCode, 200) << "2048 characters are allowed";
    // The count covers the whole test: the six refused messages left no request, and the one found
    // is the text of exactly 2048 characters.
    EXPECT_EQ(requestsOf(29).size(), 1u);
}

TEST_F(MessageTest, ReceivesEveryBodyTypeOnce) {
    signIn();
    // The pushes are numbered straight on from the fake login's version, so they leave no gap that
    // would have to be fetched.
    const std::uint64_t base = fakeim::FakeLoginService::kVersion;
    pushMessage(base + 1, 1, "member01", kAccount, "text body", "", "", R"({"user_name":"张三"})");
    pushMessage(base + 2, 2, "member01", kAccount, "", "note.amr", "http://files/note.amr");
    pushMessage(base + 3, 3, "member01", kAccount, "", "clip.mp4", "http://files/clip.mp4");
    // The receiver is a group here and not the account, which is what the checks of isGroup and
    // sessionId on the fourth message rest on.
    pushMessage(base + 4, 4, "member01", "g0001", "", "photo.jpg", "http://files/photo.jpg");
    pushMessage(base + 5, 6, "member01", kAccount, "", "report.pdf", "http://files/report.pdf");
    // It carries version base + 1 again, and the version is what marks it as already received.
    pushMessage(base + 1, 1, "member01", kAccount, "text body");  // a repeat
    // No body type fits kind 7, so the message must be dropped without disturbing the others.
    pushMessage(base + 6, 7, "member01", kAccount, "an unknown kind");
    // Waits for at least five and only then counts exactly five, so that a repeat or the unknown
    // kind arriving late would still be noticed.
    ASSERT_TRUE(waitUntil([this] { return delegate->messages.size() >= 5; }));
    settleBriefly();
    ASSERT_EQ(delegate->messages.size(), 5u);
    const RVMessageBodyType types[] = {RVMessageBodyType::Text, RVMessageBodyType::Voice, RVMessageBodyType::Video,
                                       RVMessageBodyType::Image, RVMessageBodyType::File};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& message = delegate->messages[i];
        EXPECT_EQ(message->messageBody->messageBodyType(), types[i]);
        EXPECT_EQ(message->messageState, RVMessage::kReceived);
        EXPECT_EQ(message->from, "member01");
        EXPECT_EQ(message->timestamp, "1765950000123");
        EXPECT_EQ(message->version, base + 1 + i);
    }
    EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(delegate->messages[0]->messageBody)->text, "text body");
    EXPECT_EQ(delegate->messages[0]->userData, R"({"user_name":"张三"})");
    // A message between two people belongs to the session of its sender, while one sent to a group
    // belongs to the session of the group, as with g0001 below.
    EXPECT_EQ(delegate->messages[0]->sessionId, "member01");
    auto voice = std::static_pointer_cast<RVVoiceMessageBody>(delegate->messages[1]->messageBody);
    EXPECT_EQ(voice->remotePath, "http://files/note.amr");
    EXPECT_EQ(voice->displayName, "note.amr");
    EXPECT_TRUE(delegate->messages[3]->isGroup);
    EXPECT_EQ(delegate->messages[3]->sessionId, "g0001");
    EXPECT_EQ(MessageVersionStore::folderOf(kAccount).filename().string().size(), 32u);
}

TEST_F(MessageTest, TextsPushedBackToBackAllArriveInOrderOnce) {
    signIn();
    const std::uint64_t base = fakeim::FakeLoginService::kVersion;
    constexpr int kTexts = 2000;
    for (int i = 1; i <= kTexts; ++i) {
        pushMessage(base + static_cast<std::uint64_t>(i), 1, "member01", kAccount, "text " + std::to_string(i));
    }
    ASSERT_TRUE(waitUntil([this] { return delegate->messages.size() >= kTexts; }, 30))
        << delegate->messages.size() << " of " << kTexts << " arrived";
    settleBriefly();
    ASSERT_EQ(delegate->messages.size(), static_cast<std::size_t>(kTexts));
    // Index i - 1 must hold version base + i, so text 2000 sits at index 1999. The checks are
    // ASSERTs, so the first message out of place ends the test instead of reporting up to 2000
    // failures.
    for (int i = 1; i <= kTexts; ++i) {
        const auto& message = delegate->messages[static_cast<std::size_t>(i - 1)];
        ASSERT_EQ(message->version, base + static_cast<std::uint64_t>(i));
        ASSERT_EQ(std::static_pointer_cast<RVTextMessageBody>(message->messageBody)->text, "text " + std::to_string(i));
    }
    // Requests for missed messages are recorded under 27. One here would mean that the client took
    // a quick run of pushes for a gap.
    EXPECT_TRUE(requestsOf(27).empty()) << "nothing was missed, so nothing is fetched again";
}

TEST_F(MessageTest, FetchesWhatWasMissedWhenTheServiceAnnouncesANewerVersion) {
    signIn();
    const std::uint64_t base = fakeim::FakeLoginService::kVersion;
    SyncMsgRespInner reply;
    // Stores two messages, base + 1 with the text "missed 1" and base + 2 with "missed 2".
    for (std::uint64_t v = base + 1; v <= base + 2; ++v) {
        InstantMessage* stored = reply.add_syncmessages();
        stored->set_version(v);
        stored->set_msgcontent("missed " + std::to_string(v - base));
        stored->set_msgsender("member02");
        stored->set_msgreceiver(kAccount);
    }
    fakeim::Reply synced;
    synced.protodata = codec(reply);
    // The answer has to be ready before the notice goes out, because the notice is what makes the
    // client ask.
    fake.script(27, {synced});
    PushMsgNotifyInner notice;
    // The notice holds no message, just the newest version. The client has to work out for itself
    // which versions it lacks.
    notice.set_version(base + 2);
    fake.pushMessage(18, notice);
    ASSERT_TRUE(waitUntil([this] { return delegate->messages.size() == 2; }));
    SyncMsgInner asked;
    ASSERT_EQ(MsgLiteBuffer::Parse(&asked, requestsOf(27).back().plainData), 0);
    // The client lists every missing version, separated by a comma, instead of naming a range.
    EXPECT_EQ(asked.version(), std::to_string(base + 1) + "," + std::to_string(base + 2));
    EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(delegate->messages[1]->messageBody)->text, "missed 2");
    // The braces make a vector with one element of value 2: one delivery that held two messages,
    // not two deliveries.
    EXPECT_EQ(delegate->deliveries, std::vector<std::size_t>{2}) << "a reply's messages arrive together";
}

TEST_F(MessageTest, TurnsCommandMessagesIntoGroupNotices) {
    signIn();
    const std::uint64_t base = fakeim::FakeLoginService::kVersion;
    // Each notice stands at the index equal to its messageType, which the loop over kind below
    // relies on.
    const char* notices[] = {
        R"({"messageType":0,"groupId":"g1","groupName":"Night","sender":"boss"})",
        R"({"messageType":1,"groupId":"g1","admin":"boss","nickName":"Boss","declared":"join us","confirm":1})",
        R"({"messageType":2,"groupId":"g1","proposer":"p1","nickName":"P","declared":"let me in"})",
        R"({"messageType":3,"groupId":"g1","member":"m1","nickName":"M","declared":"hi"})",
        R"({"messageType":4,"groupId":"g1","member":"m1","nickName":"M"})",
        R"({"messageType":5,"groupId":"g1","member":"m1","nickName":"M"})",
        R"({"messageType":6,"groupId":"g1","admin":"boss","member":"m1","nickName":"M","confirm":2})",
        R"({"messageType":7,"groupId":"g1","admin":"boss","member":"m1","nickName":"M","confirm":3})",
        R"({"messageType":8,"groupId":"g1","member":"m1","modifyDic":{"name":"Day"}})",
    };
    std::uint64_t version = base;
    // The version is raised before use, so the nine notices get base + 1 to base + 9 and none
    // passes for a repeat. The JSON travels base64-encoded in the last argument, and the text
    // stays empty.
    for (const char* notice : notices)
        pushMessage(++version, 9, "boss", "g1", "", "", "", platform::base64Encode(notice));
    ASSERT_TRUE(waitUntil([this] { return delegate->notices.size() == 9; }));
    EXPECT_TRUE(delegate->messages.empty());
    for (std::uint32_t kind = 0; kind < 9; ++kind) {
        EXPECT_EQ(delegate->notices[kind]->messageType, kind);
        EXPECT_EQ(delegate->notices[kind]->groupId, "g1");
    }
    // The dynamic casts also check the class chosen for each kind, since a notice of another class
    // would give a null pointer.
    EXPECT_EQ(std::dynamic_pointer_cast<RVInviterMsg>(delegate->notices[1])->confirm, 1);
    // The JSON of this notice has no confirm field, so the 1 is filled in by the client.
    EXPECT_EQ(std::dynamic_pointer_cast<RVProposerMsg>(delegate->notices[2])->confirm, 1) << "1 on arrival";
    EXPECT_EQ(std::dynamic_pointer_cast<RVReplyInviteGroupMsg>(delegate->notices[6])->confirm, 2);
    EXPECT_EQ(std::dynamic_pointer_cast<RVModifyGroupMsg>(delegate->notices[8])->modifyDic.at("name"), "Day");
}

// Deriving from MessageTest brings in its helpers but not its tests, because TEST_F makes each
// test a class of its own.
class AttachmentTest : public MessageTest {
protected:
    // The server has to exist before the base set-up runs, because configure asks it for its port
    // while the facade is being made ready.
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() / "attachments";
        std::filesystem::create_directories(directory);
        sandbox::FileServerOptions options;
        // The server keeps its files in a folder of their own, so a file downloaded into the
        // directory above is never mistaken for the one served.
        options.dataDirectory = directory / "server";
        server = std::make_unique<sandbox::FileServer>(options);
        MessageTest::SetUp();
    }
    // Takes things down in the opposite order, so the server is still there while the facade ends.
    void TearDown() override {
        MessageTest::TearDown();
        server.reset();
    }
    void configure(RVDeviceImplement::Configuration& configuration) override {
        configuration.fileHost = "127.0.0.1";
        configuration.filePort = server->port();
    }
    std::filesystem::path directory;
    std::unique_ptr<sandbox::FileServer> server;
};

TEST_F(AttachmentTest, DownloadsAnAttachmentAndRefusesWhatCannotBeFetched) {
    // The file is put straight where the server looks for it, so the download is tested without an
    // upload. The same sender, token and name give its address below.
    const auto stored = server->attachmentFile("clerk02", "t1", "note.amr");
    std::filesystem::create_directories(stored.parent_path());
    std::ofstream(stored, std::ios::binary) << std::string(1950, 'x');
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    signIn();
    auto message = std::make_shared<RVMessage>();
    auto body = std::make_shared<RVVoiceMessageBody>();
    body->remotePath = base + server->attachmentURL("clerk02", "t1", "note.amr");
    body->localPath = (directory / "fetched.amr").string();
    message->messageBody = body;
    Outcome<std::shared_ptr<RVMessage>> fetched;
    device->messageManager()->downloadMediaMessage(message, nullptr, fetched.completion());
    // The status is 1 as soon as the call returns, 2 once the file has arrived and 3 after a
    // failure.
    EXPECT_EQ(body->mediaDownloadStatus, 1);
    ASSERT_TRUE(waitFor(fetched, 20));
    EXPECT_EQ(fetched.error().errorCode, 200);
    EXPECT_EQ(body->mediaDownloadStatus, 2);
    EXPECT_EQ(std::filesystem::file_size(body->localPath), 1950u);
    EXPECT_EQ(body->duration, 0) << "a received note's length is reckoned by its cell, not by the download";

    // The same body is used again with new paths, so its status has to leave the 2 of the first
    // download and end at 3.
    body->remotePath = base + server->attachmentURL("clerk02", "t1", "gone.amr");
    body->localPath = (directory / "gone.amr").string();
    Outcome<std::shared_ptr<RVMessage>> missing;
    device->messageManager()->downloadMediaMessage(message, nullptr, missing.completion());
    ASSERT_TRUE(waitFor(missing, 20));
    EXPECT_NE(missing.error().errorCode, 200);
    EXPECT_EQ(body->mediaDownloadStatus, 3);

    auto text = textTo("member01", "no file");
    Outcome<std::shared_ptr<RVMessage>> wrongType;
    device->messageManager()->downloadMediaMessage(text, nullptr, wrongType.completion());
    // The message shares this body, so clearing the address here changes the message too. The
    // local path stays set, which shows that a missing address is enough for the refusal.
    body->remotePath.clear();
    Outcome<std::shared_ptr<RVMessage>> noPath;
    device->messageManager()->downloadMediaMessage(message, nullptr, noPath.completion());
    ASSERT_TRUE(waitFor(wrongType) && waitFor(noPath));
    EXPECT_EQ(wrongType.error().errorCode, 170012);
    EXPECT_EQ(wrongType.error().errorDescription, "消息体类型不正确");
    EXPECT_EQ(noPath.error().errorCode, 170002);
    EXPECT_EQ(noPath.error().errorDescription, "本地路径或下载地址为空");
}

TEST_F(AttachmentTest, SendsAnImageThroughTheFileServer) {
    signIn();
    // The bytes are no real picture; the send is expected to succeed all the same.
    const std::string path = writeFile("photo.jpg", std::string(4000, 'p'));
    auto message = std::make_shared<RVMessage>();
    message->to = "member01";
    message->messageBody = std::make_shared<RVImageMessageBody>(path, "photo.jpg");
    Outcome<std::shared_ptr<RVMessage>> sent;
    device->messageManager()->sendMessage(message, sent.completion());
    ASSERT_TRUE(waitFor(sent, 20));
    EXPECT_EQ(sent.error().errorCode, 200);
    EXPECT_EQ(message->messageState, RVMessage::kSent);
    // Kept under the sender and the upload's token.
    bool stored = false;
    // The test does not know the upload's token, so it searches every folder below the sender's.
    // If the sender's folder does not exist, the iterator throws and the test fails there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory / "server" / "attach" / kAccount))
        stored = stored || entry.path().filename() == "photo.jpg";
    EXPECT_TRUE(stored);
}

TEST_F(MessageTest, StartsAndFinishesADeskConsultation) {
    // Consultations are refused before the sign-in with the same code as messages are.
    Outcome<std::string> early;
    device->messageManager()->startConsultationWithAgent("desk01", early.completion());
    ASSERT_TRUE(waitFor(early));
    EXPECT_EQ(early.error().errorCode, 170003);
    signIn();
    Outcome<std::string> empty;
    device->messageManager()->startConsultationWithAgent("", empty.completion());
    Outcome<std::string> started;
    device->messageManager()->startConsultationWithAgent("desk01", started.completion());
    // Both calls are under way at once, and each completion must get its own answer.
    ASSERT_TRUE(waitFor(empty) && waitFor(started));
    EXPECT_EQ(empty.error().errorCode, 170002);
    EXPECT_EQ(empty.error().errorDescription, "坐席号为空");
    EXPECT_EQ(started.error().errorCode, 200);
    EXPECT_EQ(started.arg<0>(), "desk01");
    Outcome<std::string> finished;
    device->messageManager()->finishConsultationWithAgent("desk01", finished.completion());
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(finished.error().errorCode, 200);
    // One request for the start and one for the finish: the call before the sign-in and the one
    // without a desk sent nothing.
    EXPECT_EQ(requestsOf(126).size(), 2u);
}

TEST_F(MessageTest, HandsDeskCommandsToTheDelegateAndDeskMessagesAsMessages) {
    // Adds the desk commands to what the base class already records, so both kinds of delivery can
    // be checked on one object.
    class DeskDelegate : public RecordingDelegate {
    public:
        void onReceiveDeskCommand(const RVDeskCommand& command) override { commands.push_back(command); }
        std::vector<RVDeskCommand> commands;
    };
    auto desk = std::make_shared<DeskDelegate>();
    // The device takes its delegate as a weak pointer, so the local desk has to keep the object
    // alive until the end of the test.
    device->setDelegate(desk);
    signIn();
    ZKQDataInner command;
    // Both pushes come under 126. This one has no version and no message data, and must arrive as
    // a command.
    command.set_zkqevent(7);
    command.set_osunityaccount("desk01");
    command.set_agentaccount("agent-9");
    command.set_agentid(12);
    command.set_transagentid(15);
    command.set_msgdatecreated("1765950000999");
    fake.pushMessage(126, command);
    ZKQDataInner reply;
    // This one carries a version and a message entry, and must arrive as an ordinary message from
    // the desk.
    reply.set_zkqevent(53);
    reply.set_version(fakeim::FakeLoginService::kVersion + 1);
    reply.set_osunityaccount("desk01");
    MSGDataInner* data = reply.add_msgdata();
    data->set_msgtype(1);
    data->set_msgcontent("您好，请问有什么可以帮您？");
    fake.pushMessage(126, reply);
    // Waits for both without expecting either first. The counts after the pause then show that
    // neither push was delivered in both forms.
    ASSERT_TRUE(waitUntil([&desk] { return !desk->commands.empty() && !desk->messages.empty(); }));
    settleBriefly();
    ASSERT_EQ(desk->commands.size(), 1u);
    const RVDeskCommand& got = desk->commands[0];
    EXPECT_EQ(got.event, 7u);
    EXPECT_EQ(got.sender, "desk01");
    EXPECT_EQ(got.agentAccount, "agent-9");
    EXPECT_EQ(got.agentId, 12u);
    EXPECT_EQ(got.transAgentId, 15u);
    EXPECT_EQ(got.dateCreated, "1765950000999");
    EXPECT_TRUE(got.content.empty());
    ASSERT_EQ(desk->messages.size(), 1u);
    EXPECT_EQ(desk->messages[0]->from, "desk01");
    EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(desk->messages[0]->messageBody)->text,
              "您好，请问有什么可以帮您？");
}

}  // namespace
