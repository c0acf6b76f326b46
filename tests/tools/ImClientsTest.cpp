// Clients of the client library's core talking through the sandbox's IM
// service: a message online, to an account that signs in later, across a
// dropped connection, in a group of three, in the store's staff group, to a
// demonstration member that answers, to the customer-service desk; and a
// chat that goes on while raw sockets throw a thousand bad frames at the
// service.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "SendMsg.pb.h"
#include "tests/support/imclient/CoreClient.h"
#include "tests/tools/ImServiceFixture.h"
#include "tools/sandbox/im/Hub.h"
#include "wire/EnvelopePayload.h"

namespace imtest {
namespace {

constexpr const char* kGroup = "g8000";       // 810001 with the members 920001 and 920002
constexpr const char* kStaffGroup = "g8001";  // the first store's staff, 810001 to 810006
constexpr const char* kOtherMember = "920002";

class ImClientsTest : public ImServiceFixture {
protected:
    std::unique_ptr<CoreClient> client(const std::string& account) {
        CoreClient::Credentials credentials;
        credentials.account = account;
        credentials.appKey = options.appKey;
        if (account.rfind("92", 0) == 0) {
            credentials.secret = kMemberPassword;
            credentials.auth = CoreClient::Auth::Password;
        } else {
            credentials.secret = options.appToken;
        }
        return std::make_unique<CoreClient>(port(), credentials);
    }
    std::unique_ptr<CoreClient> signedInClient(const std::string& account) {
        auto c = client(account);
        EXPECT_TRUE(c->login()) << account;
        return c;
    }

    // Sends each text and waits for the service to take it.
    static void sendAll(CoreClient& from, const std::string& to, const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            const std::uint32_t clientNo = from.send(to, text);
            ASSERT_NE(clientNo, 0u) << text;
            ASSERT_EQ(from.sendResult(clientNo), 200u) << text;
        }
    }

    static std::vector<std::string> numbered(const std::string& prefix, int count) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) texts.push_back(prefix + " " + std::to_string(i));
        return texts;
    }

    // The texts the client kept from the sender, in version order.
    static std::vector<std::string> textsFrom(const CoreClient& client, const std::string& sender) {
        std::vector<std::string> texts;
        for (const ReceivedMessage& message : client.received()) {
            if (message.sender == sender) texts.push_back(message.text);
        }
        return texts;
    }

    // Waits until the service holds the number of connections.
    bool waitForConnections(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::size_t open = 0;
            service->run([&](sandbox::im::Hub& hub) { open = hub.connections().size(); });
            if (open == count) return true;
            std::this_thread::yield();
        }
        return false;
    }
};

TEST_F(ImClientsTest, AMessageToAnAccountOnlineIsPushedOnce) {
    start();
    auto a = signedInClient(kStaffA);
    auto b = signedInClient(kStaffB);
    sendAll(*a, kStaffB, {"您好", "second"});
    ASSERT_TRUE(b->waitForReceived(2));
    EXPECT_EQ(textsFrom(*b, kStaffA), (std::vector<std::string>{"您好", "second"}));
    EXPECT_EQ(b->received()[0].receiver, kStaffB);
    EXPECT_EQ(b->duplicates(), 0u);
    EXPECT_TRUE(a->received().empty()) << "the sender is not sent its own message";
}

TEST_F(ImClientsTest, AnAccountSigningInLaterSyncsWhatWasSentMeanwhile) {
    start();
    auto a = signedInClient(kStaffA);
    const auto texts = numbered("while you were away", 30);
    sendAll(*a, kStaffB, texts);
    auto b = signedInClient(kStaffB);
    ASSERT_TRUE(b->waitForReceived(texts.size()));
    EXPECT_EQ(textsFrom(*b, kStaffA), texts);
    EXPECT_EQ(b->duplicates(), 0u);

    // Signing in again later (a new client, so from the oldest kept message)
    // brings the history and the new message, nothing twice. The history may
    // arrive in several batches: wait for all of it.
    b.reset();
    sendAll(*a, kStaffB, {"one more"});
    b = signedInClient(kStaffB);
    ASSERT_TRUE(b->waitForReceived(texts.size() + 1));
    EXPECT_EQ(textsFrom(*b, kStaffA).back(), "one more");
    EXPECT_EQ(b->duplicates(), 0u);
}

// The service drops B's connection in the middle of a stream: B's core signs
// in again with its token and fetches what it missed; nothing is lost and
// nothing comes twice.
TEST_F(ImClientsTest, NothingIsLostOrDoubledAcrossADroppedConnection) {
    start();
    auto a = signedInClient(kStaffA);
    auto b = signedInClient(kStaffB);
    const auto before = numbered("before", 40);
    const auto after = numbered("after", 40);
    sendAll(*a, kStaffB, before);
    service->run([&](sandbox::im::Hub& hub) { hub.close(*hub.signedIn(kStaffB), "dropped by the test"); });
    sendAll(*a, kStaffB, after);
    ASSERT_TRUE(b->waitForLogins(2, 20000)) << "the core signs in again";
    ASSERT_TRUE(b->waitForReceived(before.size() + after.size(), 20000));
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(textsFrom(*b, kStaffA), expected);
    EXPECT_EQ(b->duplicates(), 0u);
}

TEST_F(ImClientsTest, AGroupOfThreeHearsEachOther) {
    start();
    auto owner = signedInClient(kStaffA);
    auto first = signedInClient(kMember);
    auto second = signedInClient(kOtherMember);
    sendAll(*owner, kGroup, {"大家好"});
    sendAll(*first, kGroup, {"收到"});
    ASSERT_TRUE(second->waitForReceived(2));
    ASSERT_TRUE(owner->waitForReceived(1));
    ASSERT_TRUE(first->waitForReceived(1));
    EXPECT_EQ(textsFrom(*second, kStaffA), std::vector<std::string>{"大家好"});
    EXPECT_EQ(textsFrom(*second, kMember), std::vector<std::string>{"收到"});
    EXPECT_EQ(textsFrom(*owner, kMember), std::vector<std::string>{"收到"});
    EXPECT_EQ(textsFrom(*first, kStaffA), std::vector<std::string>{"大家好"});
    for (const ReceivedMessage& message : second->received()) EXPECT_EQ(message.receiver, kGroup);
    EXPECT_TRUE(textsFrom(*owner, kStaffA).empty()) << "nobody is sent their own group message";
}

// The application's staff group chat talks to the store's colleagues: a text
// of one staff member is kept for each other staff member of the store and
// for nobody else; a staff member of another store may not write there.
TEST_F(ImClientsTest, TheStaffGroupReachesTheStoresStaffAndNoMember) {
    start();
    auto sender = signedInClient(kStaffA);
    auto colleague = signedInClient("810006");
    auto member = signedInClient(kMember);
    sendAll(*sender, kStaffGroup, {"下午三点盘点"});
    ASSERT_TRUE(colleague->waitForReceived(1));
    EXPECT_EQ(textsFrom(*colleague, kStaffA), std::vector<std::string>{"下午三点盘点"});
    EXPECT_EQ(colleague->received()[0].receiver, kStaffGroup);
    // The service stores a message for each receiver before it answers the sender.
    std::vector<std::string> receivers;
    for (const auto& row :
         database->query("SELECT account FROM im_messages WHERE receiver = ?1 ORDER BY account", {kStaffGroup}))
        receivers.push_back(row.text("account"));
    EXPECT_EQ(receivers, (std::vector<std::string>{"810002", "810003", "810004", "810005", "810006"}));
    EXPECT_TRUE(member->received().empty());

    auto otherStore = signedInClient("810007");
    const std::uint32_t refused = otherStore->send(kStaffGroup, "城西店的消息");
    ASSERT_NE(refused, 0u);
    EXPECT_EQ(otherStore->sendResult(refused), 560003u) << "no member of the staff group";
}

TEST_F(ImClientsTest, ADemonstrationMemberAnswersALoneUser) {
    start();
    auto a = signedInClient(kStaffA);
    sendAll(*a, kMember, {"最近血糖怎么样？"});
    ASSERT_TRUE(a->waitForReceived(1));
    const ReceivedMessage answer = a->received()[0];
    EXPECT_EQ(answer.sender, kMember);
    EXPECT_EQ(answer.receiver, kStaffA);
    EXPECT_FALSE(answer.text.empty());
}

TEST_F(ImClientsTest, TheDeskAnswersThroughTheCustomerServiceChannel) {
    start();
    auto a = signedInClient(kStaffA);
    const std::string desk = options.deskAccount;
    ASSERT_NE(a->sendDesk(1, desk), 0u);
    EXPECT_EQ(a->deskCommands(1), std::vector<std::uint32_t>{1}) << "an agent takes the consultation";
    ASSERT_TRUE(a->waitForReceived(1));
    EXPECT_EQ(a->received()[0].text, "您好，我是在线客服，请问有什么可以帮您？");
    ASSERT_NE(a->sendDesk(3, desk, "血压计怎么校准？"), 0u);
    ASSERT_TRUE(a->waitForReceived(2));
    ASSERT_NE(a->sendDesk(2, desk), 0u);
    EXPECT_EQ(a->deskCommands(2), (std::vector<std::uint32_t>{1, 2}));
    for (const ReceivedMessage& message : a->received()) {
        EXPECT_EQ(message.sender, desk);
        EXPECT_FALSE(message.text.empty());
    }
    EXPECT_EQ(a->duplicates(), 0u) << "the desk's messages are not synchronised again";
}

// Bad frames of every kind from raw sockets while two clients chat: each bad
// connection ends alone, the chat loses and doubles nothing, and the service
// takes new clients afterwards.
TEST_F(ImClientsTest, AThousandBadFramesLeaveAChatUnaffected) {
    start();
    auto a = signedInClient(kStaffA);
    auto b = signedInClient(kStaffB);
    const auto fromA = numbered("from a", 60);
    const auto fromB = numbered("from b", 60);

    std::thread attacker([&] {
        std::mt19937 random(31);
        auto bytes = [&](std::size_t count) {
            std::string text(count, '\0');
            for (char& c : text) c = static_cast<char>(random() & 0xFF);
            return text;
        };
        MsgLiteInner scrambledTooLong;
        scrambledTooLong.set_prototype(29);
        scrambledTooLong.set_protoclientno(1);
        scrambledTooLong.set_protodata(std::string(8, 'x'));
        scrambledTooLong.set_protoencrypt(4096);
        const std::vector<std::function<std::string()>> kinds = {
            [&] { return bytes(1 + random() % 64); },                            // noise
            [&] { return std::string("\xFF\xFF\xFF\xFF\x7F", 5) + bytes(16); },  // oversize length
            [&] { return std::string("\x81\x80\x40", 3) + bytes(8); },           // just past the frame limit
            [&] { return std::string(1, '\x20') + bytes(32); },                  // a frame that does not decode
            [&] { return wire::frameOf(scrambledTooLong); },                     // scrambler length too long
        };
        for (int sent = 0; sent < 1000; sent += 50) {
            std::vector<std::unique_ptr<WireClient>> sockets;
            for (int i = 0; i < 50; ++i) {
                sockets.push_back(std::make_unique<WireClient>(port()));
                sockets.back()->sendRaw(kinds[(sent + i) % kinds.size()]());
            }
        }
    });
    std::thread chatB([&] { sendAll(*b, kStaffA, fromB); });
    sendAll(*a, kStaffB, fromA);
    chatB.join();
    attacker.join();

    ASSERT_TRUE(b->waitForReceived(fromA.size()));
    ASSERT_TRUE(a->waitForReceived(fromB.size()));
    EXPECT_EQ(textsFrom(*b, kStaffA), fromA);
    EXPECT_EQ(textsFrom(*a, kStaffB), fromB);
    EXPECT_EQ(a->duplicates() + b->duplicates(), 0u);
    EXPECT_TRUE(waitForConnections(2)) << "every bad connection has ended";
    auto c = signedInClient(kStaffC);
    sendAll(*c, kStaffA, {"still up"});
    EXPECT_TRUE(a->waitForReceived(fromB.size() + 1));
}

}  // namespace
}  // namespace imtest
