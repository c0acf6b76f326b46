// The member picker, the reminder texts and the patient-education articles
// over the sandbox, up to the conversation screen each opens in its mode; an
// article's page without a loading overlay.

#include "app/core/UserInfo.h"
#include "app/ui/LoadingView.h"
#include "clientlib/RVMessage.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/PatientModel.h"
#include "messaging/articles/HuanjiaoCenterVC.h"
#include "messaging/articles/ShowHuanjiaoVC.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/home/TabRouting.h"
#include "messaging/members/SecondViewController.h"
#include "messaging/members/SelectGukeVC.h"
#include "messaging/remind/RemindMsgVC.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIScreen.h"
#include "tests/messaging/TabTestSupport.h"
#include "tools/sandbox/SandboxDatabase.h"

#include <gmock/gmock.h>

namespace {

using namespace platform;

class PickerRemindArticleTest : public MessagingTabTest {
protected:
    // The members tab stores the sections the picker reads back.
    void loadSections() {
        // A failed ASSERT returns from this helper only, so showPicker() still goes on to build
        // its picker; the failure is recorded all the same.
        show(std::make_shared<SecondViewController>());
        ASSERT_TRUE(PatientModel::getInstance().getPatientInfo());
    }
    // The title decides where the confirmed choice leads: "群发消息" opens the mass conversation,
    // "测量提醒" the reminder library.
    std::shared_ptr<SelectGukeVC> showPicker(const std::string& title) {
        loadSections();
        auto picker = SelectGukeVC::initWithData({{"title", title}}, {});
        show(picker);
        return picker;
    }
    // For taps that make the screen ask the server; the answer has arrived before the next
    // expectation reads the screen.
    void tapAndSettle(const std::string& text) {
        driver.tap(text);
        settleRequests();
    }
    // The title carries the number chosen, "确定" for none and "确定(3)" for three. Tests press the
    // button by that full title, so a wrong count also makes the tap miss.
    std::string sureTitle(const SelectGukeVC& picker) const {
        return picker.sureButton()->titleForState(UIControlState::Normal);
    }
};

TEST_F(PickerRemindArticleTest, AGroupIsCountedByTheServerAndOnlyOneGroupIsChosen) {
    auto picker = showPicker("群发消息");
    EXPECT_EQ(sureTitle(*picker), "确定");
    tapAndSettle("选择糖尿病");
    EXPECT_EQ(sureTitle(*picker), "确定(3)");
    EXPECT_EQ(picker->patientType(), "201");
    // The second group replaces the first: the count becomes 2, not 3 + 2 = 5, and the type
    // changes from "201" to "101".
    tapAndSettle("选择VIP会员");
    EXPECT_EQ(sureTitle(*picker), "确定(2)");
    EXPECT_EQ(picker->patientType(), "101");
    // A second tap on the chosen group takes the choice back, which clears both the count and the
    // type.
    tapAndSettle("选择VIP会员");
    EXPECT_EQ(sureTitle(*picker), "确定");
    EXPECT_EQ(picker->patientType(), "");
    // Nothing chosen: the notice, and the picker stays.
    driver.tap("确定");
    driver.settle();
    EXPECT_TRUE(driver.isShowing("请至少选择一个会员"));
    // Compares the pointers: the same picker is still on top, not a new one like it.
    EXPECT_EQ(top<SelectGukeVC>(), picker);
}

TEST_F(PickerRemindArticleTest, TickedMembersAreHandedOnInTheOrderTicked) {
    auto picker = showPicker("群发消息");
    tapAndSettle("糖尿病");  // opens the group
    for (const char* member : {"选择陈一", "选择林二", "选择张四"}) driver.tap(member);
    EXPECT_EQ(sureTitle(*picker), "确定(3)");
    // Ticking again unticks: 陈一 leaves the list and the other two keep their order.
    driver.tap("选择陈一");
    EXPECT_EQ(sureTitle(*picker), "确定(2)");
    // Each id carries its own trailing comma, the form from which the mass send's ",20002,20004,"
    // is made up.
    EXPECT_THAT(picker->userIds(), testing::ElementsAre("20002,", "20004,"));
    driver.tap("确定(2)");
    driver.settle();
    EXPECT_THAT(PatientModel::getInstance().getUserIds(), testing::ElementsAre("20002,", "20004,"));
    auto chat = top<ChatViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->msgTag(), ChatMode::kMsgQunfa);
    // Members were ticked singly, so no group goes along; value_or lets an unset type and an empty
    // one both pass.
    EXPECT_EQ(chat->mode().patientType.value_or(""), "");
}

TEST_F(PickerRemindArticleTest, ReminderPickersOpenTheirLibraryForTheChosenGroup) {
    auto picker = showPicker("测量提醒");
    tapAndSettle("选择糖尿病");
    driver.tap("确定(3)");
    settleRequests();
    auto library = top<RemindMsgVC>();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->titleName(), "测量提醒");
    EXPECT_EQ(library->texts().size(), 3u);  // two measurement texts and the one without a kind
    driver.tap("请每天记录一次体重。");
    driver.settle();
    auto chat = top<ChatViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->msgTag(), ChatMode::kMsgRemind);
    // 505 is the text without a kind, so the choice also shows that such a text can be sent from
    // the measurement library.
    EXPECT_EQ(chat->mode().messageId, "505");
    // The group's tag has come from the picker through the library to the conversation. A reminder
    // carries it in patientTag, where an article send uses patientType.
    EXPECT_EQ(chat->mode().patientTag, "201");
    EXPECT_EQ(chat->mode().remindMsg, "请每天记录一次体重。");
}

TEST_F(PickerRemindArticleTest, ReminderTextsByKindWithRowsAsHighAsTheirText) {
    struct Case {
        std::string title;
        std::vector<std::string> ids;
    };
    for (const Case& c : {Case{"测量提醒", {"501", "502", "505"}}, Case{"用药提醒", {"503", "504"}}}) {
        auto library = RemindMsgVC::initWithTitle(c.title);
        show(library);
        // Stops the test on a wrong count, because the next line asks for the height of row 0. The
        // title in the message tells which of the two cases failed.
        ASSERT_EQ(library->texts().size(), c.ids.size()) << c.title;
        EXPECT_EQ(*library->heightForRowAtIndexPath(*library->tableView(), {0, 0}), 60) << c.title;
    }
    auto library = RemindMsgVC::initWithTitle("测量提醒");
    show(library);
    // The long text wraps onto several lines: its row is its label's height + 4 + 10.
    EXPECT_GT(*library->heightForRowAtIndexPath(*library->tableView(), {0, 1}), 60);

    // From a one-to-one conversation the text goes to that member.
    auto personal = RemindMsgVC::initWithData(
        {{"title", "用药提醒"}, {"voipAccount", "920001"}, {"patientName", "陈一"}, {"headImgUrl", "user_person"}});
    // The member's voipAccount in the data makes the difference: the chosen text opens that
    // account's session in kPersonalRemind, without a picker and without kMsgRemind.
    show(personal);
    driver.tap("您的药快吃完了，欢迎来店续药。");
    driver.settle();
    auto chat = top<ChatViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->msgTag(), ChatMode::kPersonalRemind);
    EXPECT_EQ(chat->sessionId(), "920001");
    EXPECT_EQ(chat->mode().remindMsg, "您的药快吃完了，欢迎来店续药。");
}

TEST_F(PickerRemindArticleTest, ArticleClassesArticlesAndTheirPages) {
    auto centre = std::make_shared<HuanjiaoCenterVC>();
    show(centre);
    settleRequests();
    EXPECT_THAT(centre->firstClassArray(), testing::ElementsAre("糖尿病", "高血压", "用药安全"));
    // The centre's title stands in the middle beside the back button,
    // without the line of the other bars.
    auto titleBar = centre->navigationItem().leftBarButtonItem()->customView;
    ASSERT_TRUE(titleBar);
    ASSERT_EQ(titleBar->subviews().size(), 2u);
    // Centred on the screen's width: on a screen 320 wide the left edge is (320 - 130) / 2 = 95
    // and the right edge 225, which leaves 95 on either side.
    EXPECT_EQ(titleBar->subviews()[1]->frame(),
              CGRectMake((UIScreen::mainScreen().bounds().width() - 130) / 2, 10, 130, 20));
    // Nothing has been tapped yet: the centre loads the articles of its first class, "糖尿病", by
    // itself.
    ASSERT_EQ(centre->pushMessageList().size(), 3u);
    EXPECT_TRUE(driver.isShowing("糖尿病饮食五要点"));
    EXPECT_TRUE(driver.isShowing("12"));
    tapAndSettle("高血压");
    EXPECT_TRUE(driver.isShowing("家庭血压测量"));
    // Back to the first class, as both articles opened below belong to it.
    tapAndSettle("糖尿病");

    driver.tap("糖尿病饮食五要点");
    driver.settle();
    auto page = top<ShowHuanjiaoVC>();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->web()->requests().size(), 1u);
    // Only the path and the id are compared, which leaves the address in front of them open.
    EXPECT_THAT(page->web()->requests()[0], testing::HasSubstr("/sandbox-pages/patient-edu?id=601"));
    // Returns to the centre's list, where the next article is tapped. Its id 603 after 601 shows
    // that a row opens its own article and not the first one.
    navigation->popViewControllerAnimated(false);
    driver.settle();
    driver.tap("低血糖的应对");
    driver.settle();
    ASSERT_TRUE(top<ShowHuanjiaoVC>());
    ASSERT_EQ(top<ShowHuanjiaoVC>()->web()->requests().size(), 1u);
    EXPECT_THAT(top<ShowHuanjiaoVC>()->web()->requests()[0], testing::HasSubstr("/sandbox-pages/patient-edu?id=603"));
}

TEST_F(PickerRemindArticleTest, AnArticlePageLoadsItsLinkOnceAndShowsNoLoadingOverlay) {
    const std::string link = "https://127.0.0.1:1/article";  // cannot be reached
    auto page = ShowHuanjiaoVC::initWithData({{"id", "601"}, {"linkUrl", link}});
    show(page);
    EXPECT_EQ(page->web()->requests(), std::vector<std::string>{link});
    EXPECT_TRUE(page->web()->scalesPageToFit);
    // The page fills the width and leaves 64 of the height: on a screen of 320 by 568 it is 320 by
    // 504.
    EXPECT_EQ(page->web()->frame(),
              CGRectMake(0, 0, UIScreen::mainScreen().bounds().width(), UIScreen::mainScreen().bounds().height() - 64));
    bool overlayShown = false;
    bool timedOut = false;
    // 24 steps of 0.5 make 12 seconds of watching. The flags only ever go from false to true, so
    // an overlay or a timeout notice seen at one step counts even if it is gone at the end.
    for (int step = 0; step < 24; ++step) {
        driver.wait(0.5);
        overlayShown = overlayShown || LoadingView::shareInstance()->isShowing();
        timedOut = timedOut || driver.isShowing("请求超时");
    }
    EXPECT_FALSE(overlayShown);
    EXPECT_FALSE(timedOut);
    // Still the one request after the wait: the failed load was not tried again.
    EXPECT_EQ(page->web()->requests().size(), 1u);
}

TEST_F(PickerRemindArticleTest, SendingAnArticleGoesWhereTheCentreWasOpenedFrom) {
    // The first part reaches the picker through the article's page and not through showPicker(),
    // so the sections are loaded here.
    loadSections();
    const PlistValue::Dictionary article = {
        {"id", "601"}, {"title", "糖尿病饮食五要点"}, {"summary", "控制总热量"}, {"linkUrl", "https://x/1"}};

    // From the home screen: the member picker, which hands the article on.
    show(ShowHuanjiaoVC::initWithData(article));
    // The article has no voipAccount and no mark is set, which is what sends it to the picker.
    driver.tap("发送");
    driver.settle();
    auto picker = top<SelectGukeVC>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->pickerTitle(), "患教中心");
    tapAndSettle("选择VIP会员");
    driver.tap("确定(2)");
    driver.settle();
    ASSERT_TRUE(top<ChatViewController>());
    EXPECT_EQ(top<ChatViewController>()->msgTag(), ChatMode::kMsgHJ);
    EXPECT_EQ(top<ChatViewController>()->mode().messageId, "601");
    EXPECT_EQ(top<ChatViewController>()->mode().patientType.value_or(""), "101");

    // From a mass-message conversation: the mass article send, and the mark is cleared.
    PatientModel::getInstance().setHjTag("HJ");
    // With the mark set, "发送" goes straight to the conversation, and the mark's value arrives
    // there as the patientType.
    show(ShowHuanjiaoVC::initWithData(article));
    driver.tap("发送");
    driver.settle();
    ASSERT_TRUE(top<ChatViewController>());
    EXPECT_EQ(top<ChatViewController>()->msgTag(), ChatMode::kMsgHJ);
    EXPECT_EQ(top<ChatViewController>()->mode().patientType.value_or(""), "HJ");
    // The mark lives in the shared PatientModel and would otherwise still be set for the next
    // article sent.
    EXPECT_EQ(PatientModel::getInstance().getHjTag().value_or(""), "");

    // From a member's conversation: that member.
    PlistValue::Dictionary forMember = article;
    // Added to a copy, so the article itself stays without a member. The account given here
    // becomes the conversation's session.
    forMember["voipAccount"] = "920001";
    forMember["userId"] = "20001";
    forMember["patientName"] = "陈一";
    show(ShowHuanjiaoVC::initWithData(forMember));
    driver.tap("发送");
    driver.settle();
    ASSERT_TRUE(top<ChatViewController>());
    EXPECT_EQ(top<ChatViewController>()->msgTag(), ChatMode::kSendHJ);
    EXPECT_EQ(top<ChatViewController>()->sessionId(), "920001");
}

}  // namespace

namespace {

class MassSendTest : public PickerRemindArticleTest {
protected:
    // The local IM database of the signed-in account, which keeps the mass session.
    void SetUp() override {
        // The base SetUp goes first, because the next line reads the account from UserInfo to
        // choose the store.
        PickerRemindArticleTest::SetUp();
        DeviceDBHelper::sharedInstance().openDataBasePath(UserInfo::sharedInstance().voipAccount().value_or(""));
    }
    // Picks 林二 and 张四 of "糖尿病" for a measurement reminder, chooses the
    // text without a kind and presses "发送" in the mass reminder.
    std::shared_ptr<ChatViewController> remindPickedMembers() {
        // Returns with the question about text messages still open; the test answers it with "需要"
        // or "不需要", and that answer starts the send. Null means that no conversation was on top,
        // so callers assert the result first.
        showPicker("测量提醒");
        tapAndSettle("糖尿病");
        driver.tap("选择林二");
        driver.tap("选择张四");
        driver.tap("确定(2)");
        settleRequests();
        driver.tap("请每天记录一次体重。");
        settleRequests();
        auto chat = top<ChatViewController>();
        if (!chat) return nullptr;
        driver.tap("发送");
        settleRequests();
        return chat;
    }
    std::vector<sandbox::SqlRow> massSends() {
        // Opens the sandbox's own database for each call and so reads what the server has stored
        // by then. Ordered by id, the newest send is back().
        sandbox::SandboxDatabase database(sandboxDatabase());
        return database.query("SELECT * FROM msg_mass_sends WHERE message_id = '505' ORDER BY id");
    }
    std::size_t massSessionMessages() {
        // The mass session is stored under a session id of a single space.
        return DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(" ", 15).size();
    }
};

TEST_F(MassSendTest, OneRequestCarriesThePickedMembersAndItsCopyJoinsTheMassSession) {
    // Counted beforehand and compared as a difference, so sends already in the sandbox do not
    // matter.
    const std::size_t before = massSends().size();
    auto chat = remindPickedMembers();
    ASSERT_TRUE(chat);
    ASSERT_TRUE(driver.isShowing("今日所发短信数剩余20次"));
    driver.chooseAlertButton("需要");
    settleRequests();
    const auto sends = massSends();
    // Two members were picked, yet one row is added: the request names both in user_ids.
    ASSERT_EQ(sends.size(), before + 1);
    EXPECT_EQ(sends.back().text("user_ids"), ",20002,20004,");
    EXPECT_EQ(sends.back().integer("send_sms"), 1);
    // A reminder is stored as type 1, an article as type 2.
    EXPECT_EQ(sends.back().integer("type"), 1);
    EXPECT_EQ(massSessionMessages(), 1u);
}

TEST_F(MassSendTest, AFailedSendIsShownAndNothingIsMarkedSent) {
    const std::size_t before = massSends().size();
    auto chat = remindPickedMembers();
    ASSERT_TRUE(chat);
    // Signed out only after the question is up, so the requests of the picker and the library
    // succeed and the refusal meets the send itself.
    setSignedIn(false);  // the server now refuses the staff member
    driver.chooseAlertButton("不需要");
    settleRequests();
    EXPECT_TRUE(driver.isShowing("发送失败：not signed in"));
    // Neither side keeps a trace: no new row at the server and no copy in the local mass session.
    EXPECT_EQ(massSends().size(), before);
    EXPECT_EQ(massSessionMessages(), 0u);
}

}  // namespace

namespace {

TEST_F(MassSendTest, AnArticleForOneMemberIsPostedAndKeptAsACardNotSentOverIM) {
    sandbox::SandboxDatabase database(sandboxDatabase());
    auto sentBefore = database.query("SELECT COUNT(*) AS n FROM msg_mass_sends WHERE message_id = '602'");
    PlistValue::Dictionary article = {{"id", "602"},
                                      {"title", "如何正确测血糖"},
                                      {"summary", "测前洗手"},
                                      {"imgUrl", "https://p/602.jpg"},
                                      {"linkUrl", "https://x/602"},
                                      {"voipAccount", "920002"},
                                      {"userId", "20002"},
                                      {"patientName", "林二"}};
    // The member's account in the data skips the picker, and here the article is posted without a
    // question to answer first.
    show(ShowHuanjiaoVC::initWithData(article));
    driver.tap("发送");
    settleRequests();
    auto chat = top<ChatViewController>();
    ASSERT_TRUE(chat);
    auto sends = database.query("SELECT * FROM msg_mass_sends WHERE message_id = '602' ORDER BY id");
    ASSERT_EQ(sends.size(), static_cast<std::size_t>(sentBefore[0].integer("n")) + 1);
    EXPECT_EQ(sends.back().text("user_ids"), ",20002,");
    EXPECT_EQ(sends.back().integer("type"), 2);
    // The conversation keeps the article as a card; nothing went over IM.
    auto stored = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId("920002", 15);
    // Asserted before stored[0] is read; the card is the only message in this member's session.
    ASSERT_EQ(stored.size(), 1u);
    auto text = std::dynamic_pointer_cast<RVTextMessageBody>(stored[0]->messageBody);
    ASSERT_TRUE(text);
    // Title, summary and picture address joined by "&" behind the "[患教]" mark; the linkUrl is not
    // part of the text.
    EXPECT_EQ(text->text, "[患教]如何正确测血糖&测前洗手&https://p/602.jpg");
    // The card must not be left as still sending, since no IM delivery follows that could change
    // its state.
    EXPECT_NE(stored[0]->messageState, RVMessage::kSending);
    EXPECT_TRUE(driver.isShowing("如何正确测血糖"));
}

}  // namespace
