// The conversation screen's sends over HTTPS to the fixture server: an
// article to the picked members or a tag, a reminder to many after the SMS
// choice, and the nutrition plan. Each is one request; its copy joins the
// mass session only once the server took it, and a refusal is shown.

#include "messaging/DeviceDBHelper.h"
#include "messaging/PatientModel.h"
#include "platform/ui/UIAlertController.h"
#include "tests/core/EngineTestSupport.h"
#include "tests/messaging/ChatFixture.h"

#include <nlohmann/json.hpp>

namespace chattest {
namespace {

using coretest::apiPath;
using coretest::server;

// The image address is empty, which is why the stored text of the card ends in "&" with nothing
// behind it.
ChatViewController::Dictionary article() {
    return {{"id", "88"}, {"title", "控糖"}, {"summary", "少吃糖"}, {"imgUrl", ""}, {"linkUrl", "https://edu/a"}};
}

// Reads the mass session from the database and not from the screen. The cast is unchecked, so the
// session may hold text bodies only.
std::vector<std::string> massTexts() {
    std::vector<std::string> texts;
    for (const auto& message :
         DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(ChatMode::kMassSessionId, 20))
        texts.push_back(std::static_pointer_cast<RVTextMessageBody>(message->messageBody)->text);
    return texts;
}

// The form field carries JSON as text, with the values one level down. Bad JSON or a missing key
// throws and so fails the test.
nlohmann::json userDataOf(const testsupport::RecordedRequest& request) {
    return nlohmann::json::parse(request.formValue("userData")).at("user_data");
}

class ChatMassSendTest : public ChatRestTest {};

TEST_F(ChatMassSendTest, AnArticleToManyIsOneRequestAndItsCardIsStoredOnceTaken) {
    struct Case {
        const char* name;
        std::optional<std::string> patientType;
        testsupport::CannedReply reply;
        std::string userIds, tag;
        bool stored;
    };
    // A patient type of "HJ" or none addresses the picked members and leaves the tag empty;
    // another type becomes the tag and leaves the ids empty. The picked "u1," and "u2," bring
    // their commas along, and one in front gives ",u1,u2,". Only status 200 together with success
    // 1 counts as taken.
    const Case cases[] = {
        {"picked members", std::string("HJ"), {200, R"({"success":1})"}, ",u1,u2,", "", true},
        {"no tag: picked members", std::nullopt, {200, R"({"success":1})"}, ",u1,u2,", "", true},
        {"a tag", std::string("高血压"), {200, R"({"success":1})"}, "", "高血压", true},
        {"refused", std::string("HJ"), {200, R"({"success":0,"msg":"余额不足"})"}, ",u1,u2,", "", false},
        {"server error", std::string("HJ"), {500, "oops"}, ",u1,u2,", "", false},
    };
    PatientModel::getInstance().setUserIds({"u1,", "u2,"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mass session is shared by the cases. Without this a copy from an earlier case would
        // still be there when the refused ones expect none.
        DeviceDBHelper::sharedInstance().deleteAllMessageOfSession(ChatMode::kMassSessionId);
        server().clearRequests();
        // The reply has to be in place before the screen opens, because opening it with an article
        // already sends.
        server().route("POST", apiPath("/messages/patients/group"), c.reply);
        open(ChatViewController::initWithHJData(article(), c.patientType));
        settleAfterAnswers(1);
        auto requests = server().requests();
        // One request carries both members. The check also keeps the index 0 below meaningful.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].formValue("userIds"), c.userIds);
        EXPECT_EQ(requests[0].formValue("tag"), c.tag);
        EXPECT_EQ(requests[0].formValue("type"), "2");
        EXPECT_EQ(requests[0].formValue("sendSMS"), "0");
        EXPECT_EQ(requests[0].formValue("sendBM"), "1");
        EXPECT_EQ(requests[0].formValue("messageId"), "88");
        EXPECT_EQ(requests[0].formValue("branchStoreId"), "store-3");
        EXPECT_EQ(requests[0].formValue("employeeUserId"), "staff-7");
        const auto data = userDataOf(requests[0]);
        EXPECT_EQ(data.at("isHuanJiao"), true);
        EXPECT_EQ(data.at("article_title"), "控糖");
        EXPECT_EQ(data.at("link_url"), "https://edu/a");
        EXPECT_EQ(data.at("user_id"), "staff-7");
        if (c.stored) {
            EXPECT_EQ(massTexts(), std::vector<std::string>{"[患教]控糖&少吃糖&"});
            // The copy is in the database before its card is drawn, so the screen is polled for up
            // to two real seconds.
            EXPECT_TRUE(waitFor([&] { return driver.isShowing("少吃糖"); }, 2)) << "the card";
        } else {
            // Both failures look alike here: a refusal inside a 200 reply and a 500 leave the
            // session empty and show the same notice.
            EXPECT_TRUE(massTexts().empty()) << "nothing is marked sent";
            EXPECT_TRUE(driver.isShowing("发送失败"));
        }
        EXPECT_FALSE(chat->inputTextView()->isEditable());
        navigation->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(ChatMassSendTest, AReminderToATagAsksForTheSmsLeftAndGoesWithTheChoice) {
    // A count of 0 is the edge case: the choice must still be offered, and choosing the SMS must
    // still send.
    server().route("GET", apiPath("/messages/patients/group/leftCount"), {200, R"({"success":1,"leftCount":0})"});
    server().route("POST", apiPath("/messages/patients/group"), {200, R"({"success":1})"});
    open(ChatViewController::initReMindMsg(
        {{"remindMsg", "记得吃药"}, {"patientType", "糖尿病"}, {"messageId", "m-5"}}));
    EXPECT_TRUE(driver.isShowing("群发消息"));
    EXPECT_FALSE(driver.isShowing("电话")) << "no member buttons on a mass send";
    driver.tap("发送");
    settleAfterAnswers(1);
    // The tap on send asks for the count first; the reminder itself has not left yet at this
    // point.
    EXPECT_EQ(server().requests().at(0).queryValue("employeeUserId"), "staff-7");
    ASSERT_TRUE(driver.isShowing("今日所发短信数剩余0次"));
    driver.chooseAlertButton("需要");
    settleAfterAnswers(1);
    // The second request is the reminder, sent after the choice. The answer to the question ends
    // up in sendSMS as "1", where the article, which asks nothing, sent "0".
    const auto post = server().requests().at(1);
    EXPECT_EQ(post.formValue("tag"), "糖尿病");
    EXPECT_EQ(post.formValue("userIds"), "");
    EXPECT_EQ(post.formValue("type"), "1");
    EXPECT_EQ(post.formValue("sendSMS"), "1");
    EXPECT_EQ(post.formValue("messageId"), "m-5");
    EXPECT_EQ(userDataOf(post).at("isHuanJiao"), false);
    // The text is stored plain, without the marker and the separators of an article.
    EXPECT_EQ(massTexts(), std::vector<std::string>{"记得吃药"});
    EXPECT_TRUE(waitFor([&] { return driver.isShowing("记得吃药"); }, 2));
    EXPECT_FALSE(driver.isShowing("发送")) << "the send button is gone";
}

TEST_F(ChatMassSendTest, TheNutritionPlanReportsWhatTheServerSaid) {
    struct Case {
        testsupport::CannedReply reply;
        const char* shown;
    };
    const Case cases[] = {{{200, R"({"success":1})"}, "发送成功"}, {{200, R"({"success":0})"}, "发送失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Drops the request of the case before, so that index 0 is the one of this case.
        server().clearRequests();
        server().route("POST", apiPath("/messages/patients/group"), c.reply);
        open(
            ChatViewController::initWithData({{"patientName", "李四"}, {"voipAccount", "member09"}, {"userId", "u9"}}));
        driver.tap("更多");
        driver.tap("营养方案");
        settleAfterAnswers(1);
        const auto post = server().requests().at(0);
        // The recipient is the userId of the conversation, u9, with a comma on both sides, in the
        // same form as a list of picked members.
        EXPECT_EQ(post.formValue("userIds"), ",u9,");
        EXPECT_EQ(post.formValue("type"), "3");
        EXPECT_EQ(post.formValue("messageId"), "nes");
        EXPECT_TRUE(driver.isShowing(c.shown));
        // Holds for the accepted plan too: unlike an article or a reminder it adds no row to the
        // list it was sent from.
        EXPECT_TRUE(chat->messageArray().empty()) << "the plan is no message of the conversation";
        // The result may be presented by the screen or by the navigation stack. It is closed only
        // if one of them presents something, and before the pop, so that it does not stay over the
        // next case.
        if (chat->presentedViewController() || navigation->presentedViewController()) driver.chooseAlertButton("确定");
        navigation->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

}  // namespace
}  // namespace chattest
