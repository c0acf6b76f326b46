// The messaging REST client over HTTPS to the fixture server: how GET and
// POST requests are composed, the loading overlay hidden, "<null>" in
// replies, the no-network alert
// (never for a picture that failed elsewhere),
// failures, and the one delegate.

#include "messaging/YMNetLib.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/LoadingView.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIAlertView.h"
#include "tests/core/EngineTestSupport.h"

namespace {

using coretest::apiPath;
using coretest::server;

// These tests drive the messaging client against the fixture server. A test routes a canned
// answer, calls connectWithAction with a recording delegate, waits in settleAfterAnswers, and then
// reads what the server received and which callback ran. The client is one shared instance, so the
// delegate given to a later call also takes the replies to earlier ones. The number passed to
// settleAfterAnswers counts from answeredBefore, so a second request in the same test waits for 2,
// not 1.
class RecordingNetDelegate : public YMNetLibDelegate {
public:
    void NetDoOverSuccess(const JsonValue& reply) override { replies.push_back(reply); }
    void NetDoOverFaild(const platform::HTTPError& error) override { failures.push_back(error); }
    std::vector<JsonValue> replies;
    std::vector<platform::HTTPError> failures;
};

class YMNetLibTest : public coretest::EngineTest {
protected:
    // The fixture must own the delegate, because the client does not keep it alive: once its last
    // owner lets go, net().delegate() is empty and replies are dropped.
    std::shared_ptr<RecordingNetDelegate> delegate = std::make_shared<RecordingNetDelegate>();
    YMNetLib& net() { return *YMNetLib::getInstance(); }
    // Looks at the window's direct subviews and compares the whole message, so an alert nested
    // deeper or with a longer text does not count.
    bool alertShown(const std::string& message) const {
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<platform::UIAlertView>(view);
                alert && alert->message() == message)
                return true;
        return false;
    }
};

TEST_F(YMNetLibTest, AGetCarriesItsQueryAndTheThreeKeys) {
    server().route("GET", apiPath("/friends/patients"), {200, R"({"success":1,"patientList":[]})"});
    // The action ends in "?" and the query is joined to it. The server must still see the bare
    // path, with versionType, platform and versionCode added after the caller's own three
    // parameters.
    net().connectWithAction("friends/patients?", "GET", "branchStoreId=12&currentPage=0&size=0", {}, delegate);
    settleAfterAnswers(1);
    auto requests = server().requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.path, apiPath("/friends/patients"));
    EXPECT_EQ(request.queryValue("branchStoreId"), "12");
    EXPECT_EQ(request.queryValue("currentPage"), "0");
    EXPECT_EQ(request.queryValue("size"), "0");
    EXPECT_EQ(request.queryValue("versionType"), "personal");
    EXPECT_EQ(request.queryValue("platform"), "ios");
    // The value is left open, so a change of the application's version does not break the test.
    EXPECT_FALSE(request.queryValue("versionCode").empty());
    EXPECT_TRUE(request.clientCertificatePresented);
    ASSERT_EQ(delegate->replies.size(), 1u);
    EXPECT_EQ(YMNetDataUtil::getSuccessState(delegate->replies[0]), 1);

    // Without a query the action goes alone, without the three keys.
    server().route("GET", apiPath("/friends/all"), {200, R"({"success":1})"});
    net().connectWithAction("friends/all?", "GET", std::nullopt, {}, delegate);
    settleAfterAnswers(2);
    // The earlier list is a copy taken before the second request, so it has to be fetched again;
    // index 1 is then the new request.
    requests = server().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, apiPath("/friends/all"));
    EXPECT_TRUE(requests[1].query.empty());
}

TEST_F(YMNetLibTest, AQueryValueCannotAddAParameter) {
    server().route("GET", apiPath("/friends/search"), {200, R"({"success":1})"});
    // %26 and %3D are an encoded "&" and "=". Sent on as they stand, the server decodes the name
    // to 张&admin=1; decoded too early, they would split off a separate parameter admin=1.
    net().connectWithAction("friends/search?", "GET", "name=%E5%BC%A0%26admin%3D1&page=1", {}, delegate);
    settleAfterAnswers(1);
    const auto request = server().requests().at(0);
    EXPECT_EQ(request.queryValue("name"), "张&admin=1");
    EXPECT_EQ(request.queryValue("admin"), "");
}

TEST_F(YMNetLibTest, APostSendsTheBodyWithTheThreeKeys) {
    server().route("POST", apiPath("/messages/patients/group"), {200, R"({"success":1,"messageId":"7"})"});
    // The id list begins and ends with a comma, and the form encoding has to bring those commas
    // through unchanged.
    net().connectWithAction("messages/patients/group", "POST", std::nullopt,
                            {{"branchStoreId", "12"}, {"userIds", ",u1,u2,"}, {"type", "1"}}, delegate);
    settleAfterAnswers(1);
    const auto request = server().requests().at(0);
    EXPECT_EQ(request.method, "POST");
    // For a POST the added keys travel in the form body, so the URL must stay without a query.
    EXPECT_TRUE(request.query.empty());
    EXPECT_EQ(request.formValue("userIds"), ",u1,u2,");
    EXPECT_EQ(request.formValue("versionType"), "personal");
    EXPECT_EQ(request.formValue("platform"), "ios");
    ASSERT_EQ(delegate->replies.size(), 1u);
    EXPECT_EQ(delegate->replies[0]["messageId"].stringValue(), "7");
}

TEST_F(YMNetLibTest, EveryNullMarkerIsTakenOutOfTheReplyTextBeforeItIsRead) {
    // Each row gives a key of the reply below, with the kind and text expected once the marker is
    // cut out of the raw text.
    struct Case {
        const char* name;
        std::string key;
        JsonValue::Kind kind;
        std::string text;
    };
    const Case cases[] = {
        {"quoted marker", "headImgUrl", JsonValue::Kind::String, ""},
        {"marker inside a text", "note", JsonValue::Kind::String, "a  b"},
        {"escaped quotes around it", "quote", JsonValue::Kind::String, "\"\""},
        {"plain text", "name", JsonValue::Kind::String, "张三"},
    };
    // Just the six characters of the marker go. "a <null> b" keeps both its spaces and becomes "a
    // b", and the escaped quotes around a marker remain as a text of two quote characters.
    server().route("GET", apiPath("/friends/detail"),
                   {200, R"({"success":1,"headImgUrl":"<null>","note":"a <null> b",)"
                         R"("quote":"\"<null>\"","name":"张三","list":["<null>","x"]})"});
    net().connectWithAction("friends/detail?", "GET", "id=1", {}, delegate);
    settleAfterAnswers(1);
    ASSERT_EQ(delegate->replies.size(), 1u);
    const JsonValue& reply = delegate->replies[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A quoted marker turns into an empty string, not into a null or a missing key, so the
        // kind is checked along with the text.
        EXPECT_EQ(reply[c.key].kind(), c.kind);
        EXPECT_EQ(reply[c.key].stringValue(), c.text);
    }
    auto list = reply["list"].arrayElements();
    // The element that held the marker stays in the list as an empty string, so the positions of
    // later elements do not shift.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].stringValue(), "");

    // A bare marker leaves no value behind it: the reply is no JSON then.
    server().route("GET", apiPath("/friends/remark"), {200, R"({"success":1,"remark":<null>})"});
    // Cutting the marker here leaves "remark": followed directly by the closing brace, which does
    // not parse. The reply still arrives through the success callback, and its success state reads
    // 0 although the text said 1, so callers have to check the state.
    net().connectWithAction("friends/remark?", "GET", "id=1", {}, delegate);
    settleAfterAnswers(2);
    ASSERT_EQ(delegate->replies.size(), 2u);
    EXPECT_NE(delegate->replies[1].kind(), JsonValue::Kind::Object);
    EXPECT_EQ(YMNetDataUtil::getSuccessState(delegate->replies[1]), 0);
}

// A request begins by hiding the application's loading overlay.
TEST_F(YMNetLibTest, ARequestHidesTheLoadingOverlay) {
    server().route("GET", apiPath("/friends/patients"), {200, R"({"success":1,"patientList":[]})"});
    LoadingView::shareInstance()->showInView(window, "加载中");
    ASSERT_TRUE(LoadingView::shareInstance()->isShowing());
    net().connectWithAction("friends/patients?", "GET", "branchStoreId=12&currentPage=0&size=0", {}, delegate);
    // Checked before any waiting: the overlay goes during the call itself, not when the answer
    // comes.
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    settleAfterAnswers(1);
    EXPECT_EQ(delegate->replies.size(), 1u);
}

TEST_F(YMNetLibTest, WithoutNetworkTheAlertShowsAndTheRequestGoes) {
    server().route("GET", apiPath("/messages/patients/group/leftCount"), {200, R"({"success":1,"count":3})"});
    // This changes the client's idea of the network and not the connection, so the fixture server
    // can still answer. The alert is therefore a notice and does not stop the request.
    platform::HTTPClient::shared().reachability().setReachable(false);
    net().connectWithAction("messages/patients/group/leftCount?", "GET", "employeeUserId=9", {}, delegate);
    EXPECT_TRUE(alertShown("无网络连接"));
    settleAfterAnswers(1);
    ASSERT_EQ(delegate->replies.size(), 1u);
    EXPECT_EQ(delegate->replies[0]["count"].integerValue(), 3);
}

TEST_F(YMNetLibTest, APictureThatFailsFromOneHostLeavesTheNetworkReachable) {
    server().route("GET", apiPath("/friends/patients"), {200, R"({"success":1,"patientList":[]})"});
    // A member's picture on a host where nothing listens.
    auto head = std::make_shared<platform::UIImageView>();
    bool loaded = false;
    // The completion runs for a failed picture too, which is what lets the wait below end. The
    // failure has to be over before the next request, or the test would not show that reachability
    // survived it.
    setImageWithURL(head, "https://127.0.0.1:1/head.jpg", nullptr, [&] { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    net().connectWithAction("friends/patients?", "GET", "branchStoreId=12&currentPage=0&size=0", {}, delegate);
    EXPECT_FALSE(alertShown("无网络连接"));
    settleAfterAnswers(1);
    EXPECT_EQ(delegate->replies.size(), 1u);
}

TEST_F(YMNetLibTest, AFailureReachesTheDelegate) {
    // A status of 500 goes to the failure callback, and its body is not handed over as a reply.
    server().route("GET", apiPath("/friends/patients"), {500, "oops"});
    net().connectWithAction("friends/patients?", "GET", "page=0", {}, delegate);
    settleAfterAnswers(1);
    EXPECT_TRUE(delegate->replies.empty());
    EXPECT_EQ(delegate->failures.size(), 1u);
}

TEST_F(YMNetLibTest, TheLastCallerIsTheOneDelegate) {
    server().route("GET", apiPath("/groups/users"),
                   testsupport::CannedReply(200, R"({"success":1})").heldUntilReleased());
    auto first = std::make_shared<RecordingNetDelegate>();
    auto second = std::make_shared<RecordingNetDelegate>();
    net().connectWithAction("groups/users?", "GET", "groupId=g1", {}, first);
    net().connectWithAction("groups/users?", "GET", "groupId=g2", {}, second);
    // Both requests must be waiting at the server before either is answered. Otherwise the first
    // reply could arrive while the first delegate was still in place, and the outcome would depend
    // on timing.
    ASSERT_TRUE(waitFor([] { return server().heldCount() == 2; }));
    server().releaseHeld();
    settleAfterAnswers(2);
    EXPECT_TRUE(first->replies.empty());
    // Two replies: the one to its own request for g2 and the one to the first caller's request for
    // g1.
    EXPECT_EQ(second->replies.size(), 2u);

    // A delegate that is gone gets nothing, and nothing breaks.
    server().route("GET", apiPath("/groups/users"), {200, R"({"success":1})"});
    // Moves the starting point of the count. Without it the two answers above would already
    // satisfy the wait for 1 below.
    answeredBefore = server().answeredCount();
    net().connectWithAction("groups/users?", "GET", "groupId=g3", {}, second);
    // Drops the last owner while the request is under way, so the answer finds no delegate.
    second.reset();
    settleAfterAnswers(1);
    EXPECT_FALSE(net().delegate());
}

TEST_F(YMNetLibTest, EnvelopeCodes) {
    const struct {
        const char* reply;
        bool noData;
        bool latest;
    } cases[] = {
        {R"({"success":0,"error":4230})", true, false},
        {R"({"success":0,"error":4210})", false, true},
        {R"({"success":1})", false, false},
    };
    // Error 4230 counts as no data and 4210 as the latest version; neither code may set the
    // other's flag, and a success without an error sets neither.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const JsonValue reply = JsonValue::parse(c.reply);
        EXPECT_EQ(YMNetDataUtil::isNoDataState(reply), c.noData);
        EXPECT_EQ(YMNetDataUtil::isLatestVersion(reply), c.latest);
    }
}

}  // namespace
