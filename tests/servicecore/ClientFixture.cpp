#include "tests/servicecore/ClientFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include <cJSON.h>

#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/servicecore.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/support/fakeim/CannedReplies.h"

std::string codec(const google::protobuf::MessageLite& message) {
    MsgLiteBuffer buffer;
    MsgLiteBuffer::Serialize(&buffer, &message);
    return buffer.str();
}

std::string jsonMember(const std::string& json, const char* key) {
    // Text that does not parse gives a null root; cJSON accepts null in the lookup and in the
    // delete, so the value simply stays empty.
    cJSON* root = cJSON_Parse(json.c_str());
    std::string value;
    if (cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key)) {
        if (cJSON_IsString(item)) {
            value = item->valuestring;
        } else {
            // cJSON allocates the printed text, so it is copied and then freed here.
            char* printed = cJSON_PrintUnformatted(item);
            value = printed;
            cJSON_free(printed);
        }
    }
    cJSON_Delete(root);
    return value;
}

// Searches the text instead of parsing it, so 9007199254740993 keeps its last digit, which a
// double would turn into 2. It takes the first match at any depth, needs the colon right behind
// the key, and ends at a comma, line break or closing brace, so it suits numbers and not strings
// that hold a comma.
std::string rawMember(const std::string& json, const char* key) {
    std::string label = std::string("\"") + key + "\":";
    auto at = json.find(label);
    if (at == std::string::npos) return "";
    at = json.find_first_not_of(" \t", at + label.size());
    auto end = json.find_first_of(",\n}", at);
    return json.substr(at, end - at);
}

std::string compactJson(const std::string& text) {
    if (text.empty() || text[0] != '{') return text;
    // Parsed only to learn whether it is JSON. The compact form is made from the original text,
    // since printing the tree again could round large integers. The prefix on failure makes the
    // comparison fail with the text in view.
    cJSON* root = cJSON_Parse(text.c_str());
    if (!root) return "not JSON: " + text;
    cJSON_Delete(root);
    // White space outside the strings is the formatting.
    std::string compact;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString && c == '\\') {
            // Copies the backslash with the character after it and steps over both, so an escaped
            // quote does not end the string.
            compact += text.substr(i++, 2);
            continue;
        }
        if (c == '"') inString = !inString;
        if (inString || (c != ' ' && c != '\n' && c != '\t')) compact += c;
    }
    return compact;
}

// The recorder is emptied first because it outlives each test. The fake is started and given its
// handlers before the library learns its port, so a connection finds them in place.
void ClientFixture::SetUp() {
    recorder().clear();
    // The maker captures this fixture, which is why TearDown replaces it with an empty one.
    KWBClient::setCallEnvironmentMaker([this] { return CallEnvironment{media}; });
    KWBClient::setNetworkType(NETWORK_3G, 0, nullptr, nullptr, 0);
    port = fake.start();
    logins.addAccount(kUser, {kPassword, kAppToken, kAppId});
    logins.install(fake);
    fakeim::installCannedReplies(fake);
    ASSERT_EQ(KWBClient::initialize(&table), 0);
    ASSERT_EQ(KWBClient::setServiceAddress("test-1.0", "127.0.0.1", port, "127.0.0.1", 1), 0);
}

// The library stops first, while the fake and any clock set by the test still exist, so its work
// does not run into something already gone.
void ClientFixture::TearDown() {
    KWBClient::unInitialize();
    KWBClient::setCallEnvironmentMaker({});
    fake.stop();
    os_set_clock(nullptr);
}

std::uint32_t ClientFixture::loginAndWait(int authType) {
    std::uint32_t clientNo = 0;
    char timestamp[15];
    os_timestamp_string(timestamp);
    std::string secret = authType == 3 ? kPassword : kAppToken;
    // The signature covers the timestamp, so login must be given the same text. Types other than 3
    // and 4 send the app token itself.
    if (authType == 4) secret = fakeim::FakeLoginService::signature(kAppId, kUser, timestamp, kAppToken);
    EXPECT_EQ(KWBClient::login(&clientNo, kUser, secret.c_str(), kAppId, 1, kDevice, NETWORK_WIFI, 1, authType,
                               timestamp),
              0);
    EXPECT_NE(clientNo, 0u);
    // On a timeout an empty call comes back, and the check for 200 reports it.
    SlotCall done = recorder().waitFor("onConnect", clientNo);
    EXPECT_EQ(done.reason, 200u) << "login type " << authType;
    return clientNo;
}

std::vector<fakeim::Received> ClientFixture::requestsOf(std::uint32_t type) {
    std::vector<fakeim::Received> out;
    for (auto& request : fake.requests()) {
        if (request.envelope.prototype() == type) out.push_back(request);
    }
    return out;
}

bool ClientFixture::waitForRequestsOf(std::uint32_t type, std::size_t count, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (requestsOf(type).size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The fake can wait only for a total over all types, so this waits for one more request
        // and counts again. The 20 ms limit matters when the request arrives between the count and
        // the wait: it is then seen on the next round.
        fake.waitForRequests(fake.requests().size() + 1, 20);
    }
    return true;
}

bool ClientFixture::waitForRelogin() {
    return recorder()
               .waitFor([](const SlotCall& c) {
                   // The library picks the number of its own re-login, so it is read afresh at
                   // each check. A success already on record counts as well.
                   return c.slot == "onConnect" && c.reason == 200 &&
                          c.clientNo == KWBClient::core()->connection().g_reloginClientNo();
               })
               .slot == "onConnect";
}

void ClientFixture::expectRequestCases(const std::vector<RequestCase>& cases) {
    // Raised before use, so the first case gets 70001 and each case has its own number to wait
    // for.
    std::uint32_t givenNumber = 70000;
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string canned = fakeim::cannedReply(c.type);
        fakeim::Reply success;
        success.protodata = canned;
        fake.script(c.type, {success});
        // Zero asks the library to assign a number; the refused run below passes one in and
        // expects it back.
        std::uint32_t clientNo = 0;
        ASSERT_EQ(c.send(&clientNo), 0);
        ASSERT_NE(clientNo, 0u);
        SlotCall got = recorder().waitFor(c.slot, clientNo);
        ASSERT_EQ(got.slot, c.slot);
        EXPECT_EQ(got.reason, 200u);
        EXPECT_EQ(compactJson(got.text), c.successText);
        if (!got.text.empty() && got.text.front() == '{') {
            // compactJson hides the formatting, so the line break and tab are checked on the raw
            // text.
            EXPECT_NE(got.text.find("\n\t"), std::string::npos) << "printed formatted";
        }
        EXPECT_EQ(got.version, c.successVersion);
        // The slot has already answered, so the last request of this type is the one just sent.
        const fakeim::Received sent = requestsOf(c.type).back();
        EXPECT_EQ(sent.envelope.protoclientno(), clientNo);
        EXPECT_FALSE(sent.envelope.has_protoencrypt());
        EXPECT_EQ(sent.plainData, c.inner) << "the inner message's fields";

        fakeim::Reply refused;
        refused.code = 404001;
        // The error still carries a readable payload, which shows that the slot's text is left
        // empty because of the code.
        refused.protodata = canned;
        fake.script(c.type, {refused});
        std::uint32_t given = ++givenNumber;
        ASSERT_EQ(c.send(&given), 0);
        EXPECT_EQ(given, givenNumber) << "a given number is kept";
        SlotCall error = recorder().waitFor(c.slot, given);
        EXPECT_EQ(error.reason, 404001u);
        EXPECT_EQ(error.text, "");
        EXPECT_EQ(error.version, 0u);
        EXPECT_EQ(requestsOf(c.type).back().envelope.protoclientno(), given);

        fakeim::Reply garbage;
        garbage.protodata = std::string("\x05\x08", 2);  // announces 5 bytes, holds 1
        fake.script(c.type, {garbage});
        std::uint32_t broken = 0;
        ASSERT_EQ(c.send(&broken), 0);
        SlotCall undecodable = recorder().waitFor(c.slot, broken);
        // An empty canned reply marks a type whose payload is not read, so the broken bytes go
        // unnoticed there.
        EXPECT_EQ(undecodable.reason, canned.empty() ? 200u : 171132u);
        EXPECT_EQ(undecodable.text, "");
        EXPECT_EQ(undecodable.version, 0u);
    }
}

void ClientFixture::expectOneLocalResultEach(const std::vector<RequestCase>& cases) {
    auto sendAll = [&cases] {
        std::vector<std::uint32_t> numbers;
        for (const RequestCase& c : cases) {
            std::uint32_t clientNo = 0;
            EXPECT_EQ(c.send(&clientNo), 0) << c.name;
            numbers.push_back(clientNo);
        }
        return numbers;
    };
    auto expectOneResult = [&cases](const std::vector<std::uint32_t>& numbers, std::uint32_t code) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Waits for all results before taking the copy to count. The count includes calls with
            // reason 100, which waitFor skips, so a progress call would also break the rule of
            // one.
            EXPECT_EQ(recorder().waitFor(cases[i].slot, numbers[i]).reason, code) << cases[i].name;
        }
        auto calls = recorder().calls();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            auto results = std::count_if(calls.begin(), calls.end(), [&](const SlotCall& call) {
                return call.slot == cases[i].slot && call.clientNo == numbers[i];
            });
            EXPECT_EQ(results, 1) << cases[i].name;
        }
    };
    expectOneResult(sendAll(), 171139);

    loginAndWait();
    // Taken after the login, so that runs on real time. From here time moves only when the test
    // adds to it; it is atomic because the library may read it from other threads.
    std::atomic<std::int64_t> now{os_get_time_ms()};
    os_set_clock([&now] { return now.load(); });
    const std::size_t before = fake.requests().size();
    // An empty script leaves the requests without an answer.
    for (const RequestCase& c : cases) fake.script(c.type, {});
    const std::vector<std::uint32_t> unanswered = sendAll();
    // The clock jumps only after all requests have arrived, so what runs out is the wait for a
    // reply.
    ASSERT_TRUE(fake.waitForRequests(before + cases.size(), 5000));
    // 31 s is just past the 30 s limit. The wakeup makes the transport look at the clock now
    // instead of at its next turn.
    now += 31000;
    KWBClient::core()->transport().tool_1_wakeup();
    expectOneResult(unanswered, 171137);
    // The clock function refers to the local variable now, so the library is stopped and the clock
    // removed before this function returns.
    KWBClient::unInitialize();
    os_set_clock(nullptr);
}

void ClientFixture::expectRefused(const std::vector<Refusal>& refusals) {
    // Compared with the earlier count and not with zero, because a test may have sent a login
    // before.
    const std::size_t before = fake.requests().size();
    for (const Refusal& refusal : refusals) {
        std::uint32_t clientNo = 0;
        EXPECT_EQ(refusal.send(&clientNo), 171130) << refusal.name;
        EXPECT_EQ(clientNo, 0u) << refusal.name;
    }
    EXPECT_EQ(fake.requests().size(), before);
}

void ClientFixture::expectNotInitialised(const std::vector<RequestCase>& cases) {
    KWBClient::unInitialize();
    for (const RequestCase& c : cases) {
        std::uint32_t clientNo = 0;
        EXPECT_EQ(c.send(&clientNo), 171003) << c.name;
        EXPECT_EQ(clientNo, 0u) << c.name;
    }
}
