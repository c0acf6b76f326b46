// The conversation screen's message list over the local IM database, driven
// as a user would on the virtual clock: pages of 15 and the load-more row,
// messages of one millisecond across a page border, time labels and row
// heights, live appends, article cards, the edit menu's copy and delete, and
// the failed mark with its re-send, also of a send an earlier run left
// sending.

#include "messaging/CommonTools.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/PatientModel.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatMessageList.h"
#include "messaging/chat/cells/ChatViewCell.h"
#include "messaging/chat/cells/ChatViewTextCell.h"
#include "messaging/home/HomeViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextView.h"
#include "tests/messaging/ChatFixture.h"

namespace chattest {
namespace {

// The session that the single-member tests store under and open. A test that needs a foreign
// conversation uses "member02", so its messages cannot match this one.
constexpr const char* kMember = "member01";

DeviceDBHelper& store() { return DeviceDBHelper::sharedInstance(); }

// Only the session varies; the name, the phone and the user id stay the same. The dictionary has
// no "telephone" entry, so the test of the call button builds its own.
std::shared_ptr<ChatViewController> memberChat(const std::string& session = kMember) {
    return ChatViewController::initWithData(
        {{"patientName", "张三"}, {"voipAccount", session}, {"userName", "13800000000"}, {"userId", "u1"}});
}

// Both ends are included: idsFrom(2, 4) gives m2, m3, m4, and a last below first gives an empty
// list. The ids must stay in step with those that storeTexts and the first test give their
// messages.
std::vector<std::string> idsFrom(int first, int last) {
    std::vector<std::string> ids;
    for (int i = first; i <= last; ++i) ids.push_back("m" + std::to_string(i));
    return ids;
}

// Puts "-", which rowIds reports for the load-more row, in front. The ids come by value, so the
// caller's vector is left alone. With this row present the messages start at row 1, not row 0.
std::vector<std::string> withLoadMore(std::vector<std::string> ids) {
    ids.insert(ids.begin(), "-");
    return ids;
}

class ChatListTest : public ChatScreenTest {
protected:
    // Scrolls the list to its top and lets the load-more row's second pass.
    void pullOlder() {
        // The distance is far beyond the height of these lists, so the scroll ends at the top
        // whatever the number of rows.
        driver.scroll(chat->tableView(), 0, -100000);
        driver.wait(1.1);
    }
    // Asks the list for the height instead of measuring a cell, so the row need not be on screen.
    // The result is dereferenced unchecked: the row must be one the list gives a height for.
    double heightOfRow(int row) { return *chat->messageList()->heightForRowAtIndexPath(*chat->tableView(), {0, row}); }
};

TEST_F(ChatListTest, AHistoryLoadsFifteenAtATimeFromTheNewest) {
    struct Case {
        int stored;
        std::vector<std::vector<std::string>> pages;  // the rows after opening and after each pull
    };
    // The load-more row stays as long as the last page came back full. With 15 stored the first
    // page is full, so the row shows although nothing older exists, and the pull that finds
    // nothing removes it. With 31 the pages are m17 to m31, m2 to m16 and then m1 alone, which is
    // short and ends the paging. With 45 three full pages need a fourth, empty pull.
    const Case cases[] = {
        {0, {{}}},
        {14, {idsFrom(1, 14)}},
        {15, {withLoadMore(idsFrom(1, 15)), idsFrom(1, 15)}},
        {31, {withLoadMore(idsFrom(17, 31)), withLoadMore(idsFrom(2, 31)), idsFrom(1, 31)}},
        {45,
         {withLoadMore(idsFrom(31, 45)), withLoadMore(idsFrom(16, 45)), withLoadMore(idsFrom(1, 45)), idsFrom(1, 45)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case has its own session, because the database stays open for the whole test and
        // the histories would otherwise add up.
        const std::string session = "member-" + std::to_string(c.stored);
        store().addMessages([&] {
            std::vector<std::shared_ptr<RVMessage>> messages;
            // Times rise by a minute with the number, so m1 is the oldest and the highest number
            // the newest. With none stored an empty vector is handed over.
            for (int i = 1; i <= c.stored; ++i)
                messages.push_back(makeMessage(session, "m" + std::to_string(i), 1'600'000'000'000 + 60000 * i, "t"));
            return messages;
        }());
        open(memberChat(session));
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(rowIds(), c.pages[page]);
            // The pull comes between two expected pages only; the last one gets its extra pull
            // after the loop.
            if (page + 1 < c.pages.size()) pullOlder();
        }
        // Nothing more comes however long the list stays at its top.
        pullOlder();
        EXPECT_EQ(rowIds(), c.pages.back());
        // Takes the screen off the stack so that the next case opens over the plain root again.
        navigation->popToRootViewControllerAnimated(false);
        driver.settle();
    }
}

// A tap on the status bar takes the list to its top (the input and the
// emoji keyboard do not claim it).
TEST_F(ChatListTest, TheStatusBarTakesTheListToItsTop) {
    storeTexts(kMember, 14);
    open(memberChat());
    driver.wait(1);
    // A list that already opened at its top would pass the last check without the tap doing
    // anything, so the test stops here in that case.
    ASSERT_GT(chat->tableView()->contentOffset().y, 0) << "opened at its end";
    driver.tapStatusBar();
    driver.wait(1);
    // The top is compared with the table's own minimum offset and not with 0, so an inset above
    // the rows does not matter.
    EXPECT_EQ(chat->tableView()->contentOffset().y, chat->tableView()->minimumContentOffset().y);
}

TEST_F(ChatListTest, AnOlderPageComesAboveAndItsNewestRowIsShownAtTheTop) {
    storeTexts(kMember, 31);
    open(memberChat());
    driver.scroll(chat->tableView(), 0, -100000);
    driver.wait(1.1);
    ASSERT_EQ(rowIds(), withLoadMore(idsFrom(2, 31)));
    // Row 0 is the load-more row and rows 1 to 30 hold m2 to m31, so message m<n> sits at row n -
    // 1. That is where the 15 below comes from.
    const auto table = chat->tableView();
    // m16, the newest of the new page (row 15), is at the top; m17 right below it.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 15}).minY(), table->contentOffset().y);
    EXPECT_TRUE(driver.isShowing("text 16"));
    EXPECT_TRUE(driver.isShowing("text 17"));
    // m5 is loaded too, at row 4, but lies above the visible part: the list must not jump to the
    // oldest row of the new page.
    EXPECT_FALSE(driver.isShowing("text 5"));
}

TEST_F(ChatListTest, MessagesOfOneMillisecondAcrossAPageBorderAreNeitherLostNorDoubled) {
    // A step of 0 gives all twenty the same time, so the time alone cannot tell where the first
    // page ended. Asking for strictly older messages would lose m1 to m5, and asking for the same
    // time or older would bring m6 to m20 again.
    storeTexts(kMember, 20, 0);
    open(memberChat());
    // Among equal times the order of storing decides: the newest fifteen are m6 to m20.
    EXPECT_EQ(rowIds(), withLoadMore(idsFrom(6, 20)));
    pullOlder();
    EXPECT_EQ(rowIds(), idsFrom(1, 20));
}

TEST_F(ChatListTest, TimeLabelsShowAtTheTopAndAfterMoreThanThreeMinutes) {
    // The gaps to the message before are 180000 for b, 180001 for c and 1 for d. Three minutes are
    // 180000 milliseconds and the gap must be larger, so b gets no label and c does; a has one as
    // the first row.
    const std::int64_t start = 1'600'000'000'000;
    store().addMessages({makeMessage(kMember, "a", start, "first"),
                         makeMessage(kMember, "b", start + 180000, "exactly"),
                         makeMessage(kMember, "c", start + 360001, "a millisecond more"),
                         makeMessage(kMember, "d", start + 360002, "right after")});
    open(memberChat());
    const bool expected[] = {true, false, true, false};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // The result is dropped on purpose: the height is asked for before the flag is read, so
        // the check does not depend on whether the row was laid out already.
        heightOfRow(row);
        EXPECT_EQ(chatflags::showTime(chat->messageArray()[row]), expected[row]);
        // A one-line text row is 65 high and a time label adds 30, which gives 95 for a and c and
        // 65 for b and d.
        EXPECT_DOUBLE_EQ(heightOfRow(row), 65 + (expected[row] ? 30 : 0));
    }
    EXPECT_TRUE(driver.isShowing(ChatViewCell::getDateDisplayString(start)));
}

TEST_F(ChatListTest, RowHeightsFollowTheBodyTheSenderAndTheMode) {
    const std::int64_t start = 1'600'000'000'000;
    // The group flag is set by hand, since makeMessage has no parameter for it.
    auto groupReceived = makeMessage("g100", "g1", start, "hello");
    groupReceived->isGroup = true;
    auto groupOwn = makeMessage("g100", "g2", start + 1, "hello", false);
    groupOwn->isGroup = true;
    store().addMessages({groupReceived, groupOwn});
    open(ChatViewController::initWithSessionId("g100"));
    // Time label, bubble and sender's name add up to 110. The own message below, a millisecond
    // later, has neither label nor name and stays at 65.
    EXPECT_DOUBLE_EQ(heightOfRow(0), 30 + 65 + 15) << "a received group message carries its sender's name";
    EXPECT_DOUBLE_EQ(heightOfRow(1), 65);
    navigation->popToRootViewControllerAnimated(false);

    // The five messages are a millisecond apart, so only the first carries the 30 of a time label
    // and the other heights are those of the body alone.
    store().addMessages({makeMessage(kMember, "art", start, "[患教]Title&Summary&http://img/1.png", false),
                         makeMessage(kMember, "plain", start + 1, "[患教] no separator", false),
                         makeMessage(kMember, "voice", start + 2, "n.amr", true, RVMessageBodyType::Voice),
                         makeMessage(kMember, "image", start + 3, "p.jpg", true, RVMessageBodyType::Image),
                         makeMessage(kMember, "file", start + 4, "", true, RVMessageBodyType::File)});
    open(memberChat());
    EXPECT_DOUBLE_EQ(heightOfRow(0), 30 + 80) << "an article card";
    EXPECT_DOUBLE_EQ(heightOfRow(1), 65) << "a marker without \"&\" is a text";
    EXPECT_DOUBLE_EQ(heightOfRow(2), 65);
    EXPECT_DOUBLE_EQ(heightOfRow(3), 150);
    EXPECT_DOUBLE_EQ(heightOfRow(4), 65);
    // Five messages are less than a page, so there is no load-more row and the row number is also
    // the index in messageArray. The file was stored without a name and must show the substitute.
    auto file = std::static_pointer_cast<RVFileMessageBody>(chat->messageArray()[4]->messageBody);
    EXPECT_EQ(file->displayName, "无名字");
    // The cell's class is checked along with the height: the marker alone must not make a card,
    // while row 0, with marker and "&", must not be a text cell.
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewTextCell>(cellOfRow(1)));
    auto card = cellOfRow(0);
    EXPECT_FALSE(std::dynamic_pointer_cast<ChatViewTextCell>(card));
    EXPECT_TRUE(driver.isShowing("Title"));
    EXPECT_TRUE(driver.isShowing("Summary"));
    navigation->popToRootViewControllerAnimated(false);

    PatientModel::getInstance().setUserIds({"u1,", "u2,"});
    store().addMessages({makeMessage(ChatMode::kMassSessionId, "s1", start, "群发一", false),
                         makeMessage(ChatMode::kMassSessionId, "s2", start + 1, "群发二", false)});
    open(ChatViewController::initWithHJData({{"title", "T"}, {"summary", "S"}, {"imgUrl", "I"}, {"id", "9"}},
                                            std::string("HJ")));
    // At least two and not exactly two, because opening with an article also sends it, and a copy
    // of it can join the mass session.
    ASSERT_GE(chat->messageArray().size(), 2u);
    // In mass mode each row is 90, the first one included, so no 30 for a time label is added
    // there.
    for (int row = 0; row < static_cast<int>(chat->messageArray().size()); ++row)
        EXPECT_DOUBLE_EQ(heightOfRow(row), 90);
}

TEST_F(ChatListTest, MessagesOfTheOpenSessionAppendAndOthersLeaveTheList) {
    storeTexts(kMember, 3);
    open(memberChat());
    EXPECT_EQ(DeviceDelegateHelper::sharedInstance()->sessionId(), kMember);
    // Posts what the list listens to directly, so an arrival needs no IM service.
    auto post = [](const std::shared_ptr<RVMessage>& message) {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onMesssageChanged, message);
    };
    auto live = makeMessage(kMember, "live", 1'700'000'000'000, "来了");
    post(makeMessage("member02", "other", 1'700'000'000'000, "别处"));
    post(live);
    // The same message is posted twice and must give one row, as the expected ids below show.
    post(live);
    driver.wait(0.5);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"m1", "m2", "m3", "live"}));
    EXPECT_TRUE(driver.isShowing("来了"));
    EXPECT_FALSE(driver.isShowing("别处"));
    navigation->popToRootViewControllerAnimated(false);
    // The fixture holds a reference of its own, so popping alone would keep the screen alive. Only
    // once this one is dropped too, and the loop has run, can the session be given up.
    chat.reset();
    driver.settle();
    EXPECT_EQ(DeviceDelegateHelper::sharedInstance()->sessionId(), std::nullopt) << "released with its screen";
}

// A conversation released after another one was opened leaves the open
// one's session as the delegate's: its arrivals stay read.
TEST_F(ChatListTest, AConversationReleasedLaterLeavesTheOpenOnesSession) {
    open(memberChat());
    // The fixture's pointer moves on to the second screen at the next open, so the weak one is
    // what still tells whether the first is alive.
    std::weak_ptr<ChatViewController> first = chat;
    open(memberChat("member02"));
    EXPECT_EQ(DeviceDelegateHelper::sharedInstance()->sessionId(), "member02");
    // Removes the first conversation from beneath the open one. It is released after the second
    // has set its session, which is the order that could wrongly clear it.
    navigation->setViewControllers({navigation->viewControllers().front(), chat}, false);
    driver.settle();
    // If something still held the first screen, its release would not have happened and the check
    // below would prove nothing.
    ASSERT_TRUE(first.expired());
    EXPECT_EQ(DeviceDelegateHelper::sharedInstance()->sessionId(), "member02");
}

// Article rows are reused as the list scrolls: each shows its own card alone.
TEST_F(ChatListTest, AReusedArticleRowShowsOnlyItsOwnCard) {
    std::vector<std::shared_ptr<RVMessage>> articles;
    // Fourteen stay below a page of fifteen, so each row is an article and no load-more row is
    // among the cells. Even numbers are received and odd ones own, so cards of both sides are
    // reused.
    for (int i = 1; i <= 14; ++i) {
        articles.push_back(makeMessage(kMember, "a" + std::to_string(i), 1'600'000'000'000 + 60000 * i,
                                       "[患教]标题" + std::to_string(i) + "&摘要&", i % 2 == 0));
    }
    store().addMessages(articles);
    open(memberChat());
    // First up, then down again: the second scroll brings cells back that showed other articles
    // before.
    for (const double by : {-100000.0, 100000.0}) {
        driver.scroll(chat->tableView(), 0, by);
        driver.wait(0.5);
        for (const auto& cell : chat->tableView()->visibleCells()) {
            int cards = 0;
            // A card is recognised by its width, 187 or more, which leaves out narrower subviews.
            // A card left over from an earlier use of the cell would make the count 2.
            for (const auto& view : cell->contentView()->subviews()) cards += view->frame().width() >= 187 ? 1 : 0;
            EXPECT_EQ(cards, 1);
        }
    }
}

TEST_F(ChatListTest, TheEditMenuCopiesTextsAndDeletesAnyMessage) {
    const std::int64_t start = 1'600'000'000'000;
    store().addMessages({makeMessage(kMember, "t1", start, "复制我"),
                         makeMessage(kMember, "v1", start + 1, "n.amr", true, RVMessageBodyType::Voice),
                         makeMessage(kMember, "t2", start + 2, "最新的", false)});
    open(memberChat());
    auto& menu = platform::UIMenuController::sharedMenuController();
    // Reads the items anew at each call, because the one shared menu gets different items with
    // each long press.
    auto titles = [&] {
        std::vector<std::string> shown;
        for (const auto& item : menu.menuItems()) shown.push_back(item->title());
        return shown;
    };
    // Looks the cell up at each use: after a deletion the rows below move up, so row 1 is first
    // the voice message and then t2.
    auto bubbleOf = [&](int row) { return std::static_pointer_cast<ChatViewCell>(cellOfRow(row))->bubbleView(); };

    driver.longPress(bubbleOf(1));
    EXPECT_EQ(titles(), std::vector<std::string>{"删除"});
    driver.longPress(bubbleOf(0));
    EXPECT_EQ(titles(), (std::vector<std::string>{"复制", "删除"}));
    // The tap below finds the item by its title, so the menu has to be up first.
    ASSERT_TRUE(menu.isMenuVisible());
    driver.tap("复制");
    EXPECT_EQ(platform::UIPasteboard::generalPasteboard().string(), "复制我");
    EXPECT_FALSE(menu.isMenuVisible());

    // A middle message goes alone; the newest hands the conversation row to
    // the one before it; the only one takes the conversation row with it.
    driver.longPress(bubbleOf(1));
    driver.tap("删除");
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"t1", "t2"}));
    // The deleted message was not the newest, so the conversation row keeps the text of t2.
    EXPECT_EQ(store().sessionOf(kMember)->text, "最新的");
    driver.longPress(bubbleOf(1));
    driver.tap("删除");
    EXPECT_EQ(rowIds(), std::vector<std::string>{"t1"});
    EXPECT_EQ(store().sessionOf(kMember)->text, "复制我");
    driver.longPress(bubbleOf(0));
    driver.tap("删除");
    EXPECT_TRUE(rowIds().empty());
    // With no message left the conversation row itself is gone, not merely emptied.
    EXPECT_FALSE(store().sessionOf(kMember));
    EXPECT_TRUE(store().getLatestHundredMessageOfSessionId(kMember, 10).empty());
}

TEST_F(ChatListTest, DeletingTheNewestBelowTheLoadMoreRowHandsTheRowToTheOlderStoredMessage) {
    // A screen so low that the load-more row shows only with one message left.
    platform::UIScreen::mainScreen().setBounds({0, 0, 375, 220});
    storeTexts(kMember, 31);
    open(memberChat());
    driver.wait(1.1);  // the load-more row was drawn before the list scrolled down
    // The load-more row fetched the second page by itself, without a pull. Of the 31 only m1 is
    // now in the database but not in the list, and the rest of the test depends on that.
    ASSERT_EQ(rowIds(), withLoadMore(idsFrom(2, 31)));
    auto deleteNewest = [&] {
        // The count includes the load-more row: 31 rows at first give the index 30, which is m31.
        const int last = static_cast<int>(rowIds().size()) - 1;
        // The row has to be scrolled into view first, since the table gives a cell only for a row
        // it shows, and the long press needs that cell.
        chat->tableView()->scrollToRowAtIndexPath({0, last}, platform::UITableViewScrollPosition::Bottom, false);
        driver.settle();
        auto cell = std::static_pointer_cast<ChatViewCell>(chat->tableView()->cellForRowAtIndexPath({0, last}));
        driver.longPress(cell->bubbleView(), 0.6);
        driver.tap("删除");
    };
    while (rowIds().size() > 2) deleteNewest();
    ASSERT_EQ(rowIds(), withLoadMore({"m2"}));
    // This removes the last message of the list while m1 is still stored. The new text of the
    // conversation row must therefore come from the database, because the list has nothing left to
    // offer.
    deleteNewest();
    EXPECT_EQ(rowIds(), std::vector<std::string>{"-"});
    EXPECT_EQ(store().sessionOf(kMember)->text, "text 1") << "m1 is stored, above the load-more row";
    // The load-more row is now visible and gets its second. The page it brings holds m1 alone,
    // which is short, so the row disappears.
    driver.wait(1);
    EXPECT_EQ(rowIds(), std::vector<std::string>{"m1"});
}

TEST_F(ChatListTest, AFailedSendIsMarkedAndItsResendKeepsOneRowAndOneStoredMessage) {
    open(memberChat());
    driver.typeText(chat->inputTextView(), "  你好  ");
    driver.pressReturn();
    // The return key leaves one space in the input, not an empty text.
    EXPECT_EQ(chat->inputTextView()->text(), " ");
    ASSERT_EQ(chat->messageArray().size(), 1u);
    auto message = chat->messageArray()[0];
    EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(message->messageBody)->text, "你好") << "sent trimmed";
    // Without an IM service the send fails on a later turn of the loop, so the loop must run
    // before the state is checked.
    driver.wait(0.5);
    EXPECT_EQ(message->messageState, RVMessage::kFailed) << "no IM service here";
    auto cell = std::static_pointer_cast<ChatViewCell>(cellOfRow(0));
    ASSERT_TRUE(cell->retryBtn()->isShownOnScreen()) << driver.screenText();

    // A copy, not a reference: the re-send gives the same message object a new id, and the old one
    // is needed for the comparison.
    const std::string firstId = message->messageId;
    driver.tap(cell->retryBtn());
    ASSERT_TRUE(driver.isShowing("重发该消息？"));
    driver.chooseAlertButton("重发");
    EXPECT_NE(message->messageId, firstId);
    EXPECT_EQ(rowIds(), std::vector<std::string>{message->messageId});
    // The limit of 10 leaves room for a second copy to show up. One result means the re-send
    // replaced the stored message under its new id.
    auto stored = store().getLatestHundredMessageOfSessionId(kMember, 10);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->messageId, message->messageId);

    // Cancelling the alert leaves the failed message as it is.
    driver.wait(0.5);
    // The wait lets the re-send fail as well, which brings the mark back. The cell is asked for
    // again, as the earlier one may no longer be that of the row.
    driver.tap(std::static_pointer_cast<ChatViewCell>(cellOfRow(0))->retryBtn());
    // This is the id from the re-send. Cancelling must keep it, so no further send was begun.
    const std::string failedId = message->messageId;
    driver.chooseAlertButton("取消");
    EXPECT_EQ(rowIds(), std::vector<std::string>{failedId});
}

// Takes over the helpers of the list tests and adds the means to open the account's database as a
// later run would.
class ChatNextStartTest : public ChatListTest {
protected:
    NextStart nextStart;
};

TEST_F(ChatNextStartTest, ATextAnEarlierRunLeftSendingOffersItsResend) {
    auto cutShort = makeMessage(kMember, "cut-short", 1'600'000'000'002, "发到一半", false);
    // The state is set before storing, so that the database holds a send that was begun and not
    // finished.
    cutShort->messageState = RVMessage::kSending;
    store().addMessages({makeMessage(kMember, "in", 1'600'000'000'000, "会员的话"),
                         makeMessage(kMember, "out", 1'600'000'000'001, "已发出", false), cutShort});
    // The order matters: the messages are stored first, then the database is opened as by a new
    // start, and only then the conversation, which so sees what that start made of the message
    // left sending.
    nextStart.openStoreOf(kAccount);

    open(memberChat());
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"in", "out", "cut-short"}));
    // The finished own message serves as the counterpart: it must get neither the retry button nor
    // the spinner.
    auto sent = std::static_pointer_cast<ChatViewCell>(cellOfRow(1));
    EXPECT_FALSE(sent->retryBtn()->isShownOnScreen());
    EXPECT_FALSE(sent->activityView()->isAnimating());
    auto cell = std::static_pointer_cast<ChatViewCell>(cellOfRow(2));
    EXPECT_FALSE(cell->activityView()->isAnimating()) << "no spinner for a send that ended with its run";
    ASSERT_TRUE(cell->retryBtn()->isShownOnScreen()) << driver.screenText();

    driver.tap(cell->retryBtn());
    ASSERT_TRUE(driver.isShowing("重发该消息？"));
    driver.chooseAlertButton("重发");
    // Taken from the list only after the re-send, because the message has a new id by then and is
    // expected at the end.
    const auto again = chat->messageArray().back();
    EXPECT_NE(again->messageId, "cut-short");
    EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(again->messageBody)->text, "发到一半");
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"in", "out", again->messageId}));
    auto stored = store().getLatestHundredMessageOfSessionId(kMember, 10);
    ASSERT_EQ(stored.size(), 3u) << "the re-send replaces the stored message";
    EXPECT_EQ(stored.back()->messageId, again->messageId);
}

TEST_F(ChatListTest, TheBarButtonsOpenTheMemberTheColleaguesTheCallsAndTheMeetingRoom) {
    // Must come before the first tap, since the checks below read the opened list that the
    // recording makers fill.
    recordOpenedScreens();
    store().addMessages({makeMessage(kMember, "in", 1'600'000'000'000, "会员的话"),
                         makeMessage(kMember, "out", 1'600'000'000'001, "药师的话", false)});
    open(ChatViewController::initWithData({{"patientName", "张三"},
                                           {"voipAccount", kMember},
                                           {"userName", "13800000000"},
                                           {"telephone", "13800000000"}}));
    // Each button is on the conversation screen, so the screen just opened has to go before the
    // next tap.
    auto backToChat = [&] {
        navigation->popViewControllerAnimated(false);
        driver.settle();
    };
    driver.tap("会员主页");
    backToChat();
    // Row 0 is received and row 1 is own, so the first portrait leads to the member and the second
    // to the pharmacist, whose user name ends the homes below.
    driver.tap(std::static_pointer_cast<ChatViewCell>(cellOfRow(0))->portraitImg());
    backToChat();
    driver.tap(std::static_pointer_cast<ChatViewCell>(cellOfRow(1))->portraitImg());
    backToChat();
    driver.tap("电话");
    ASSERT_TRUE(driver.isShowing("请选择拨打方式"));
    driver.chooseAlertButton("免费");
    // Four screens in the order of the taps: the bar button, two portraits and the call. Recording
    // one too many or too few would shift the indexes used below.
    ASSERT_EQ(opened.size(), 4u);
    const std::pair<const char*, const char*> homes[] = {
        {"MemberMainVC", "13800000000"}, {"MemberMainVC", "13800000000"}, {"MemberMainVC", "13900000000"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(opened[i].key, homes[i].first);
        EXPECT_EQ(opened[i].arguments.at("memberUserName"), platform::PlistValue(homes[i].second)) << i;
    }
    EXPECT_EQ(opened[3].key, "CallUserVC");
    EXPECT_EQ(opened[3].arguments.at("member").dictionary()->at("voipAccount"), platform::PlistValue(kMember));
    navigation->popToRootViewControllerAnimated(false);

    // This dictionary carries no phone number, so the call button must give the notice instead of
    // the choice.
    open(ChatViewController::initWithData({{"patientName", "李四"}, {"voipAccount", "member02"}}));
    driver.tap("电话");
    auto noNumber = driver.find("电话号码为空");
    ASSERT_TRUE(noNumber);
    EXPECT_FALSE(driver.isShowing("请选择拨打方式"));
    // In the font of 13, its box 150 points below the middle of the screen's view, for a second.
    EXPECT_EQ(std::static_pointer_cast<platform::UILabel>(noNumber)->font()->pointSize(), 13);
    EXPECT_EQ(noNumber->superview()->frameInWindow().midY(), chat->view()->frameInWindow().midY() + 150);
    driver.wait(1.1);
    EXPECT_FALSE(driver.isShowing("电话号码为空"));
    navigation->popToRootViewControllerAnimated(false);

    // Every conversation opened by id, the desk's too, carries the staff
    // group's title, whose buttons open the colleagues and the meeting room.
    for (const std::string& session :
         {HomeViewController::staffGroupId(), DemoGlobalClass::customerServiceAccount()}) {
        SCOPED_TRACE(session);
        // The list still holds the screens of the steps before, and the indexes 0 and 1 below
        // count from empty.
        opened.clear();
        open(ChatViewController::initWithSessionId(session));
        EXPECT_EQ(chat->titleName(), "药师管理组");
        EXPECT_TRUE(driver.isShowing("药师管理组"));
        EXPECT_FALSE(driver.isShowing("在线客服"));
        driver.tap("同事");
        backToChat();
        driver.tap("会议室");
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0].key, "GroupUserVC");
        EXPECT_EQ(opened[1].key, "MeetingVC");
        if (session == HomeViewController::staffGroupId()) {
            EXPECT_FALSE(driver.isShowing("图片")) << "a group's more panel is empty";
        }
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(ChatListTest, BlankTextsAreRefused) {
    open(memberChat());
    // Spaces, a tab, and ideographic spaces around a plain one, so more than the ASCII space
    // counts as blank.
    for (const char* blank : {"   ", "\t", "\u3000 \u3000"}) {
        SCOPED_TRACE(blank);
        // Sets the text and calls the send directly, so neither the typing nor the return key can
        // change what is tested.
        chat->inputTextView()->setText(blank);
        chat->sendTextMessage();
        EXPECT_TRUE(driver.isShowing("不能发送空白消息"));
        driver.chooseAlertButton("确定");
    }
    EXPECT_TRUE(chat->messageArray().empty());
    EXPECT_TRUE(store().getLatestHundredMessageOfSessionId(kMember, 10).empty());
    // The refusal covers blanks but not line breaks: two of them pass and become the first message
    // of the list.
    chat->inputTextView()->setText("\n\n");
    chat->sendTextMessage();
    EXPECT_EQ(chat->messageArray().size(), 1u) << "line breaks are a text";
}

// The emoji keyboard's "发送" sends what was typed and leaves it in the
// input, so a second "发送" sends it again (the return key, which sets the
// input to one space, is the other key); the terminal's clear empties the
// input and back leaves the conversation.
TEST_F(ChatListTest, TheEmojiKeyboardsSendLeavesTheTextToBeSentAgain) {
    open(memberChat());
    // The key's title is also the string it puts into the input, so the expected text can be built
    // from the same call.
    const std::string typed = "饭后" + CommonTools::getExpressionStrById(0);
    driver.typeText(chat->inputTextView(), "饭后");
    driver.tap("表情");
    driver.tap(CommonTools::getExpressionStrById(0));
    // Nothing is typed between the two rounds. The second can succeed only because the first left
    // the text in the input.
    for (std::size_t sent = 1; sent <= 2; ++sent) {
        SCOPED_TRACE(sent);
        driver.tap("发送");
        EXPECT_FALSE(driver.isShowing("不能发送空白消息"));
        ASSERT_EQ(chat->messageArray().size(), sent);
        EXPECT_EQ(std::static_pointer_cast<RVTextMessageBody>(chat->messageArray().back()->messageBody)->text, typed);
        EXPECT_EQ(chat->inputTextView()->text(), typed);
    }
    EXPECT_EQ(store().getLatestHundredMessageOfSessionId(kMember, 10).size(), 2u);
    driver.tap("键盘");
    // New typing is added behind the text that was sent twice, as nothing has cleared it.
    driver.typeText(chat->inputTextView(), "再见");
    EXPECT_EQ(chat->inputTextView()->text(), typed + "再见");
    driver.clearText(chat->inputTextView());
    EXPECT_EQ(chat->inputTextView()->text(), "");
    driver.back();
    EXPECT_NE(navigation->topViewController(), chat);
}

TEST_F(ChatListTest, AHistoryDeletedElsewhereEmptiesTheList) {
    storeTexts(kMember, 3);
    open(memberChat());
    // The deletion of another session is announced as well and must leave these three rows alone.
    store().deleteAllMessageOfSession("member02");
    EXPECT_EQ(rowIds().size(), 3u);
    // The list is read right after the deletion without running the loop, so it has to be emptied
    // within the call.
    store().deleteAllMessageOfSession(kMember);
    EXPECT_TRUE(rowIds().empty());
}

}  // namespace
}  // namespace chattest
