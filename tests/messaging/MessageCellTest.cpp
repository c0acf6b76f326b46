// The message cells: each kind laid out from a message (own and received,
// one-to-one and group), the time label, the send states, the row heights,
// the events the taps raise and the links of a text.

#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatCustomEvents.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/cells/ChatViewFileCell.h"
#include "messaging/chat/cells/ChatViewImageCell.h"
#include "messaging/chat/cells/ChatViewTextCell.h"
#include "messaging/chat/cells/ChatViewVideoCell.h"
#include "messaging/chat/cells/ChatViewVoiceCell.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/NSDataDetector.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "tests/messaging/MessageCellSupport.h"

using namespace platform;

namespace {

// Inside the tests a case field or member may also be called text; this helper only wraps a string
// as a message body.
std::shared_ptr<RVMessageBody> text(std::string content) { return std::make_shared<RVTextMessageBody>(content); }

// The name of the image a view shows, or "" when none (or not from the bundle).
std::string imageName(const std::shared_ptr<UIImageView>& view) { return view->image() ? view->image()->name() : ""; }

// Only the size and the name matter to the callers: the voice cell takes a note's length from its
// byte count, so the content is plain filler.
std::filesystem::path writeFile(const std::string& name, std::size_t bytes) {
    const auto path = Paths::cachesDirectory() / name;
    writeFileAtomically(path, std::string(bytes, 'a'), 0600);
    return path;
}

// The time of a local date and time, in milliseconds since 1970.
std::int64_t localMilliseconds(int year, int month, int day, int hour, int minute, int second) {
    NSDateComponents components;
    components.year = year;
    components.month = month;
    components.day = day;
    components.hour = hour;
    components.minute = minute;
    components.second = second;
    // The cast drops any fraction before the multiplication, so the result is a whole second.
    // Building it from local calendar parts keeps the expected time texts the same in every time
    // zone.
    return static_cast<std::int64_t>(NSCalendar::dateFromComponents(components)->timeIntervalSince1970()) * 1000;
}

// Label and bubble follow from the text alone. "你好" is 2 * 15 = 30 wide, the bubble adds 25 and
// becomes 55, and an own bubble ends at x = 305, so it starts at 250. Thirty CJK characters fill
// lines of 12, 12 and 6: 3 * 18 = 54 high, a bubble of 60 and a row of 74.
TEST_F(MessageCellTest, ATextBubbleFitsItsTextAndTheRowHeightAgrees) {
    struct Case {
        const char* name;
        bool own;
        std::string text;
        CGRect label;
        CGRect bubble;
        double rowHeight;
    };
    // Characters of 15 points: CJK 15 wide, others 7.5; 12 CJK a line of
    // 180; lines 18 high, a bubble never lower than 40 + 6.
    const Case cases[] = {
        {"own one line", true, "你好", {9, 2, 30, 40}, {250, 10, 55, 46}, 65},
        {"received one line", false, "hello", {16, 2, 37.5, 40}, {60, 10, 62.5, 46}, 65},
        {"three lines",
         true,
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
         {9, 2, 180, 54},
         {100, 10, 205, 60},
         74},
        {"empty", false, "", {16, 2, 0, 40}, {60, 10, 25, 46}, 65},
    };
    // The row height is asked from the body without the cell, as a table does before it has one.
    // Both results must agree, or rows would overlap or leave gaps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = ChatViewTextCell::initWithIsSender(c.own, "text");
        auto body = text(c.text);
        show(cell, message(body, c.own ? RVMessage::kSent : RVMessage::kReceived));
        EXPECT_EQ(cell->label()->frame(), c.label);
        EXPECT_EQ(cell->bubbleView()->frame(), c.bubble);
        // The view tagged 1000 has to cover the whole bubble, whatever size the text gave it.
        EXPECT_EQ(cell->bubbleView()->viewWithTag(1000)->frame(), cell->bubbleView()->bounds());
        EXPECT_EQ(ChatViewTextCell::getHightOfCellViewWith(*body), c.rowHeight);
        EXPECT_EQ(cell->label()->text(), c.text);
    }
    // Just over 45 high: h + 20.
    EXPECT_EQ(ChatViewTextCell::getHightOfCellViewWith(RVTextMessageBody(std::string(3 * 24, 'x'))), 74);
}

// The heights come from static functions that take just a body, here an empty one. The base class
// answers 0, so a kind of cell without its own function would get a row with no height.
TEST_F(MessageCellTest, EveryKindAnswersItsRowHeightWithoutACell) {
    const std::pair<double, double> heights[] = {
        {ChatViewCell::getHightOfCellViewWith(RVFileMessageBody()), 0},
        {ChatViewVoiceCell::getHightOfCellViewWith(RVVoiceMessageBody()), 65},
        {ChatViewImageCell::getHightOfCellViewWith(RVImageMessageBody()), 150},
        {ChatViewFileCell::getHightOfCellViewWith(RVFileMessageBody()), 65},
        {ChatViewVideoCell::getHightOfCellViewWith(RVVideoMessageBody()), 150},
    };
    for (const auto& [height, expected] : heights) EXPECT_EQ(height, expected);
}

// Laying out the cell rewrites the text field of the body it was given. Whoever reads the message
// afterwards finds the converted emoji, not the code that arrived.
TEST_F(MessageCellTest, ATextsEmojiCodesAreConvertedInTheMessageItself) {
    auto cell = ChatViewTextCell::initWithIsSender(true, "text");
    auto shown = message(text("好\xEE\x90\x95"), RVMessage::kSent);
    show(cell, shown);
    // The cast needs no check because the body was made by the text helper above.
    EXPECT_EQ(static_cast<RVTextMessageBody&>(*shown->messageBody).text, "好\U0001F604");
    EXPECT_TRUE(driver.isShowing("好\U0001F604"));
}

TEST_F(MessageCellTest, TheTimeLabelShowsWhenTheMessageSaysSoAndMovesTheContentDown) {
    // Now is fixed at noon, since the label's text depends on the current day. The message is from
    // 09:05:07 on that same day, hence "今天" before the time.
    NSDate::setNowForTesting(
        NSDate::dateWithTimeIntervalSince1970(static_cast<double>(localMilliseconds(2026, 12, 17, 12, 0, 0) / 1000)));
    auto cell = ChatViewTextCell::initWithIsSender(false, "text");
    auto shown = message(text("hi"), RVMessage::kReceived);
    shown->timestamp = std::to_string(localMilliseconds(2026, 12, 17, 9, 5, 7));
    // The flag must be set before the cell is shown, because the layout reads it then. The label
    // takes 30 points: portrait and bubble start at 40 instead of 10.
    chatflags::setShowTime(shown, true);
    show(cell, shown);
    EXPECT_TRUE(cell->timeLabel()->isShownOnScreen());
    EXPECT_EQ(cell->timeLabel()->text(), "今天 09:05:07");
    EXPECT_EQ(cell->portraitImg()->frame().origin.y, 40);
    EXPECT_EQ(cell->bubbleView()->frame().origin.y, 40);

    // Reused for a message without the flag: no label, content at 10.
    auto next = message(text("again"), RVMessage::kReceived);
    // The same cell is used again on purpose: a table recycles its cells, so each layout must also
    // undo what the previous message switched on.
    show(cell, next);
    EXPECT_TRUE(cell->timeLabel()->isHidden());
    EXPECT_EQ(cell->bubbleView()->frame().origin.y, 10);
}

// The text gets longer with distance: "今天" and the time, then month and day, then the year as
// well. A matching day of the month is not enough for "今天"; 1 November seen from 1 December shows
// 11-01.
TEST_F(MessageCellTest, TheTimeTextDependsOnTheDayItWasSent) {
    NSDate::setNowForTesting(
        NSDate::dateWithTimeIntervalSince1970(static_cast<double>(localMilliseconds(2026, 12, 1, 8, 0, 0) / 1000)));
    struct Case {
        const char* name;
        std::int64_t sent;
        std::string shown;
    };
    const Case cases[] = {
        {"today", localMilliseconds(2026, 12, 1, 7, 59, 59), "今天 07:59:59"},
        {"the day of month before, another month", localMilliseconds(2026, 11, 30, 23, 0, 0), "11-30 23:00:00"},
        {"the same day of month in another month", localMilliseconds(2026, 11, 1, 8, 0, 0), "11-01 08:00:00"},
        {"another year", localMilliseconds(2025, 12, 1, 8, 0, 0), "2025-12-01 08:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChatViewCell::getDateDisplayString(c.sent), c.shown);
    }
    // One second past midnight, a message sent two seconds earlier already counts as "昨天".
    // Calendar days decide, not the hours gone by.
    NSDate::setNowForTesting(
        NSDate::dateWithTimeIntervalSince1970(static_cast<double>(localMilliseconds(2026, 12, 17, 0, 0, 1) / 1000)));
    EXPECT_EQ(ChatViewCell::getDateDisplayString(localMilliseconds(2026, 12, 16, 23, 59, 59)), "昨天 23:59:59");
}

TEST_F(MessageCellTest, OwnMessagesShowTheirSendState) {
    struct Case {
        const char* name;
        std::int64_t state;
        bool spinner;
        bool retry;
    };
    const Case cases[] = {
        {"sending", RVMessage::kSending, true, false},
        {"failed", RVMessage::kFailed, false, true},
        {"sent", RVMessage::kSent, false, false},
    };
    // One cell goes through all the states in turn, so the spinner has to stop and the retry
    // button has to vanish when the next state no longer wants them.
    auto cell = ChatViewTextCell::initWithIsSender(true, "text");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(cell, message(text("你好"), c.state));
        EXPECT_EQ(cell->activityView()->isAnimating(), c.spinner);
        EXPECT_EQ(cell->retryBtn()->isShownOnScreen(), c.retry);
        // The view that holds both indicators is hidden as a whole once the message is sent. Its
        // frame follows the bubble: x is 250 - 30 = 220, and y is 10 + 46 / 2 - 28 / 2 = 19.
        EXPECT_EQ(cell->sendStatusView()->isHidden(), !c.spinner && !c.retry);
        if (c.spinner || c.retry) {
            // Left of the bubble (250, 10, 55, 46), centred on its height.
            EXPECT_EQ(cell->sendStatusView()->frame(), CGRectMake(220, 19, 30, 28));
        }
    }

    // The loop left the cell in the sent state, where there is no retry button to tap, so the
    // failed state is laid out again.
    show(cell, message(text("你好"), RVMessage::kFailed));
    driver.tap(cell->retryBtn());
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].name, KResponderCustomChatViewCellResendEvent);
    // This event carries the cell, not the message. The cast works only if the value was stored as
    // a pointer to the base class; one to the text cell class would make it throw.
    auto raised =
        std::any_cast<std::shared_ptr<ChatViewCell>>(host->events[0].userInfo.at(KResponderCustomTableCellKey));
    EXPECT_EQ(raised, cell);
}

TEST_F(MessageCellTest, AReceivedGroupMessageNamesItsSenderAboveALowerBubble) {
    DemoGlobalClass::sharedInstance();
    struct Case {
        const char* name;
        bool group;
        bool showTime;
        // Top of the sender's name. It is not read for a one-to-one message, so -1 there is a
        // filler.
        double nameY;
        double bubbleY;
    };
    const Case cases[] = {
        {"group", true, false, 10, 25},
        {"group with the time", true, true, 40, 55},
        {"one to one", false, false, -1, 10},
    };
    // The name is 15 high and pushes only the bubble down, from 10 to 25; the portrait stays at
    // 10. The time label moves everything by another 30, which gives 40 for name and portrait and
    // 55 for the bubble.
    auto cell = ChatViewFileCell::initWithIsSender(false, "file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = message(std::make_shared<RVFileMessageBody>("", "a.pdf"), RVMessage::kReceived, c.group);
        chatflags::setShowTime(shown, c.showTime);
        show(cell, shown);
        EXPECT_EQ(cell->fromId()->isShownOnScreen(), c.group);
        if (c.group) {
            EXPECT_EQ(cell->fromId()->frame(), CGRectMake(60, c.nameY, 220, 15));
            // Name and portrait are compared with what the shared lookup returns for the sender,
            // so the test does not depend on the contents of the database.
            EXPECT_EQ(cell->fromId()->text(), DemoGlobalClass::sharedInstance().getOtherNameWithPhone(shown->from));
            // A group's portrait is the sender's default portrait.
            EXPECT_EQ(imageName(cell->portraitImg()),
                      DemoGlobalClass::sharedInstance().getOtherImageWithPhone(shown->from));
        }
        EXPECT_EQ(cell->bubbleView()->frame().origin.y, c.bubbleY);
        EXPECT_EQ(cell->portraitImg()->frame().origin.y, c.showTime ? 40 : 10);
    }
}

TEST_F(MessageCellTest, AVoiceBubbleIsAsWideAsTheNoteIsLong) {
    // The values fit 80 points plus 9 for each second past the second: 3 gives 89 and 10 gives 80
    // + 8 * 9 = 152. After ten the growth slows, with 188 at 59, and both 60 and 600 give 200.
    // Zero and -1 stand for an unknown length and get 140.
    const std::pair<std::int64_t, double> widths[] = {{-1, 140}, {0, 140},  {1, 80},   {2, 80},   {3, 89},
                                                      {9, 143},  {10, 152}, {59, 188}, {60, 200}, {600, 200}};
    for (const auto& [seconds, width] : widths)
        EXPECT_EQ(ChatViewVoiceCell::getWidthWithTime(seconds), width) << seconds;

    struct Case {
        const char* name;
        bool own;
        // The length is the file size divided by 650, rounded down: 650 * 5 + 649 = 3899 bytes are
        // still 5 seconds, which makes an own bubble 107 wide starting at 305 - 107 = 198.
        std::size_t bytes;  // 0: no file
        // A received note shows its length only with status 2 and a file on disk. An own note
        // shows it with status 0 too.
        int downloadStatus;
        std::string length;  // "" when not shown
        CGRect bubble;
        CGRect lengthFrame;
    };
    const Case cases[] = {
        {"own, 5 seconds", true, 650 * 5 + 649, 0, "5″", {198, 10, 107, 45}, {168, 25, 30, 15}},
        {"received and downloaded, 12 seconds", false, 650 * 12, 2, "12″", {60, 10, 152, 45}, {215, 25, 30, 15}},
        {"received, not downloaded", false, 650 * 12, 1, "", {60, 10, 140, 45}, {}},
        {"received, file missing", false, 0, 2, "", {60, 10, 140, 45}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = ChatViewVoiceCell::initWithIsSender(c.own, "voice");
        // The missing file needs a name that is never written, because tmp1.amr is still on disk
        // from the cases before.
        auto body = std::make_shared<RVVoiceMessageBody>(
            c.bytes ? writeFile("tmp1.amr", c.bytes).string() : (Paths::cachesDirectory() / "gone.amr").string(),
            "tmp1.amr");
        body->mediaDownloadStatus = c.downloadStatus;
        show(cell, message(body, c.own ? RVMessage::kSent : RVMessage::kReceived));
        EXPECT_EQ(cell->bubbleView()->frame(), c.bubble);
        EXPECT_EQ(cell->lengthLabel()->isShownOnScreen(), !c.length.empty());
        if (!c.length.empty()) {
            EXPECT_EQ(cell->lengthLabel()->text(), c.length);
            EXPECT_EQ(cell->lengthLabel()->frame(), c.lengthFrame);
            // The layout also stores the computed length in the body. The conversion reads the
            // digits and stops at the ″ sign, so "12″" becomes 12.
            EXPECT_EQ(body->duration, std::stoi(c.length));
        } else {
            EXPECT_EQ(body->duration, 0);
        }
        if (!c.own) {
            // The speaker shows with the length; the bubble pulses while the note is not there.
            EXPECT_EQ(cell->voicePlayImgView()->isShownOnScreen(), !c.length.empty());
            EXPECT_EQ(cell->downloadingImg()->isAnimating(), c.length.empty());
        }
    }
}

TEST_F(MessageCellTest, ThePlayingVoiceAnimatesItsSpeaker) {
    auto cell = ChatViewVoiceCell::initWithIsSender(true, "voice");
    // With 1300 bytes the note lasts 1300 / 650 = 2 seconds, so it has a file and a length like
    // any note that can be played.
    auto note = message(std::make_shared<RVVoiceMessageBody>(writeFile("tmp2.amr", 1300).string(), "tmp2.amr"),
                        RVMessage::kSent);
    chatflags::setPlaying(note, true);
    show(cell, note);
    EXPECT_TRUE(cell->voicePlayImgView()->isAnimating());
    EXPECT_EQ(cell->voicePlayImgView()->animationImages().size(), 4u);
    // Changing the flag alone does not touch the cell here; the message is shown again so that the
    // layout reads the flag and stops the animation.
    chatflags::setPlaying(note, false);
    show(cell, note);
    EXPECT_FALSE(cell->voicePlayImgView()->isAnimating());
}

TEST_F(MessageCellTest, APictureIsSizedByItsShapeAndAGifIsMarked) {
    auto cell = ChatViewImageCell::initWithIsSender(true, "image");
    // An empty picture is shown first so that the cell has been laid out as an own message before
    // the sizes are set directly.
    show(cell, message(std::make_shared<RVImageMessageBody>("", ""), RVMessage::kSent));
    struct Case {
        double width, height;
        double pictureWidth;
    };
    // The height is always 120 and the width keeps the proportions between 70 and 200. 1000 by 100
    // would be 1200 wide and is cut to 200, 10 by 1000 would be 1.2 and is raised to 70, and 90 by
    // 120 stays 90.
    const Case cases[] = {{1000, 100, 200}, {10, 1000, 70}, {120, 120, 120}, {90, 120, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        cell->getImageWithwidth(c.width, c.height);
        EXPECT_EQ(cell->displayImage()->frame(), CGRectMake(5, 5, c.pictureWidth, 120));
        // The bubble is 20 wider and 10 higher than the picture, and its right edge stays at 305:
        // for a width of 200 it runs from 85 over 220 points.
        EXPECT_EQ(cell->bubbleView()->frame(), CGRectMake(315 - c.pictureWidth - 30, 10, c.pictureWidth + 20, 130));
    }

    // A local picture is read off the main thread: the placeholder first, then the picture.
    const auto wide = UIImage::imageWithColor(*UIColor::redColor(), {300, 150});
    const auto jpeg = UIImageJPEGRepresentation(*wide, 0.9);
    for (const char* name : {"PIC.GIF", "pic.jpg"}) {
        SCOPED_TRACE(name);
        const auto path = Paths::cachesDirectory() / name;
        // Both names get the same JPEG bytes. The GIF mark can therefore come only from the name,
        // and the capital letters of PIC.GIF must not prevent it.
        writeFileAtomically(path, std::string(jpeg.begin(), jpeg.end()), 0600);
        auto received = ChatViewImageCell::initWithIsSender(false, "image");
        auto body = std::make_shared<RVImageMessageBody>(path.string(), name);
        body->mediaDownloadStatus = 2;
        show(received, message(body, RVMessage::kReceived));
        EXPECT_EQ(imageName(received->displayImage()), "chat_placeholder_image");
        // Pictures from the bundle have a name and one read from a file has none, so an empty name
        // shows that the placeholder was replaced. The wait is needed because the read ends on
        // another thread at no fixed moment.
        ASSERT_TRUE(runUntil([&] { return imageName(received->displayImage()).empty(); }));
        EXPECT_EQ(received->displayImage()->frame(), CGRectMake(15, 5, 200, 120));
        EXPECT_EQ(received->bubbleView()->frame(), CGRectMake(60, 10, 220, 130));
        EXPECT_EQ(received->gifFlagImage()->isShownOnScreen(), std::string(name) == "PIC.GIF");
    }

    // A received picture not yet downloaded keeps the placeholder.
    auto pending = ChatViewImageCell::initWithIsSender(false, "image");
    // The file exists, left by the loop above, but the download status is not set to 2. The status
    // decides, not the presence of the file.
    auto body = std::make_shared<RVImageMessageBody>((Paths::cachesDirectory() / "pic.jpg").string(), "pic.jpg");
    show(pending, message(body, RVMessage::kReceived));
    MainLoop::shared().runUntilIdle();
    EXPECT_EQ(imageName(pending->displayImage()), "chat_placeholder_image");
}

TEST_F(MessageCellTest, AFileShowsItsNameInAFixedBubble) {
    // The size does not depend on the name: 210 by 45 on both sides, with the own bubble at 305 -
    // 210 = 95.
    const std::pair<bool, CGRect> sides[] = {{true, {95, 10, 210, 45}}, {false, {60, 10, 210, 45}}};
    for (const auto& [own, bubble] : sides) {
        auto cell = ChatViewFileCell::initWithIsSender(own, "file");
        // Nothing exists at this path, so the label has to take its text from the body and not
        // from the disk.
        show(cell, message(std::make_shared<RVFileMessageBody>("/nowhere/report.pdf", "report.pdf"),
                           own ? RVMessage::kSent : RVMessage::kReceived));
        EXPECT_EQ(cell->fileNameLabel()->text(), "report.pdf");
        EXPECT_EQ(cell->bubbleView()->frame(), bubble);
        EXPECT_TRUE(driver.isShowing("report.pdf"));
    }
}

TEST_F(MessageCellTest, TapsRaiseTheirEventsWithTheMessage) {
    struct Case {
        const char* name;
        std::shared_ptr<ChatViewCell> cell;
        std::shared_ptr<RVMessageBody> body;
        const char* event;
    };
    const Case cases[] = {
        {"text", ChatViewTextCell::initWithIsSender(true, "t"), text("你好"),
         KResponderCustomChatViewTextCellBubbleViewEvent},
        {"voice", ChatViewVoiceCell::initWithIsSender(false, "v"), std::make_shared<RVVoiceMessageBody>(),
         KResponderCustomChatViewVoiceCellBubbleViewEvent},
        {"image", ChatViewImageCell::initWithIsSender(true, "i"), std::make_shared<RVImageMessageBody>(),
         KResponderCustomChatViewImageCellBubbleViewEvent},
        {"file", ChatViewFileCell::initWithIsSender(false, "f"), std::make_shared<RVFileMessageBody>("", "x.doc"),
         KResponderCustomChatViewFileCellBubbleViewEvent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = message(c.body, RVMessage::kSent);
        show(c.cell, shown);
        // The list is emptied after the layout so that it holds just the two taps, in their order.
        // A count of exactly two also proves that neither tap raises a second event.
        host->events.clear();
        driver.tap(c.cell->bubbleView());
        driver.tap(c.cell->portraitImg());
        ASSERT_EQ(host->events.size(), 2u);
        EXPECT_EQ(host->events[0].name, c.event);
        EXPECT_EQ(host->events[1].name, KResponderCustomRVMessagePortraitImgKey);
        // Pointers are compared: the event has to hand over the very message that was shown, not
        // an equal copy.
        for (const auto& event : host->events)
            EXPECT_EQ(std::any_cast<std::shared_ptr<RVMessage>>(event.userInfo.at(KResponderCustomRVMessageKey)),
                      shown);
    }
}

TEST_F(MessageCellTest, OnlyTheVideosPlayButtonRaisesTheVideoEvent) {
    auto cell = ChatViewVideoCell::initWithIsSender(false, "video");
    show(cell, message(std::make_shared<RVVideoMessageBody>("", "clip.mp4"), RVMessage::kReceived));
    EXPECT_EQ(cell->playBtn()->frame(), CGRectMake(42, 47, 35, 35));
    EXPECT_EQ(cell->bubbleView()->frame(), CGRectMake(60, 10, 110, 130));
    // No file: an empty thumbnail area.
    EXPECT_FALSE(cell->displayImage()->image());
    auto recognizer = cell->bubbleView()->gestureRecognizers().front();
    // The press lands in the bubble but clear of the play button, which covers x 42 to 77 and y 47
    // to 82. The middle of the bubble, (55, 65), would lie on the button.
    recognizer->handlePress(cell->bubbleView()->convertPointToWindow({100, 120}), 0.1);
    EXPECT_TRUE(host->events.empty());
    driver.tap(cell->playBtn());
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].name, KResponderCustomChatViewVideoCellBubbleViewEvent);
}

TEST(NSDataDetectorTest, FindsHttpAndHttpsLinksOnlyByCharacter) {
    struct Case {
        std::string text;
        std::vector<std::pair<NSRange, std::string>> links;
    };
    // A closing full stop or bracket stays outside the link, and the URL keeps its capitals. Other
    // schemes, a bare www name, a scheme inside a word and one with nothing after it give no
    // match.
    const Case cases[] = {
        {"看这个 https://example.com/a?b=1，好吗", {{{4, 25}, "https://example.com/a?b=1"}}},
        {"HTTP://Example.com. and http://x.cn/p)", {{{0, 18}, "HTTP://Example.com"}, {{24, 13}, "http://x.cn/p"}}},
        {"😀http://a.b", {{{1, 10}, "http://a.b"}}},
        {"javascript:alert(1) file:///etc/passwd tel:10086 ftp://host/x www.example.com", {}},
        {"xhttp://inside.word https://", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<NSRange, std::string>> found;
        for (const auto& match : NSDataDetector().matchesInString(c.text)) found.push_back({match.range, match.URL});
        EXPECT_EQ(found, c.links);
    }
}

TEST_F(MessageCellTest, ATapOnALinkOpensItAndATapBesideItOpensNothing) {
    // 24 characters of 7.5 points a line: the link starts the second line.
    const std::string shown = "see the page on the web: https://example.com/x and more";
    auto cell = ChatViewTextCell::initWithIsSender(false, "text");
    show(cell, message(text(shown), RVMessage::kReceived));
    ASSERT_EQ(cell->urlMatches().size(), 1u);
    const NSRange link = cell->urlMatches()[0].range;
    // The text before the link has 25 characters. The first line holds 24 of them, so the space at
    // index 24 opens the second line and the link follows from x = 7.5.
    EXPECT_EQ(link.location, 25u);

    // Links are blue and underlined until one is pressed.
    auto colour = [&](std::size_t index) { return cell->label()->attributedText()->attributesAtIndex(index); };
    EXPECT_EQ(*colour(link.location).foregroundColor, *UIColor::blueColor());
    EXPECT_TRUE(colour(link.location).underline.value_or(false));
    // Any index inside the link colours all of it: the fourth character is pressed and the first
    // one turns grey. Passing kNoIndex afterwards ends the highlight.
    cell->highlightLinksWithIndex(static_cast<std::int64_t>(link.location) + 3);
    EXPECT_EQ(*colour(link.location).foregroundColor, *UIColor::grayColor());
    cell->highlightLinksWithIndex(ChatViewTextCell::kNoIndex);

    struct Case {
        const char* name;
        CGPoint inLabel;
        bool opens;
    };
    // Lines are 18 high, the glyphs the top 15 of them.
    const Case cases[] = {
        {"the link's first character", {8, 26}, true},
        {"inside the link", {60, 28}, true},
        {"the gap between the lines", {1, 16.5}, false},
        {"text before the link", {20, 5}, false},
        {"below the text", {5, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of opened URLs is cleared for each case; otherwise a link opened earlier would
        // still be there when a tap is expected to open nothing.
        UIApplication::sharedApplication().reset();
        const CGRect label = cell->label()->frame();
        // The recognizer sits on the bubble, so the point in the label is shifted by the label's
        // origin: (8, 26) with the label at (16, 2) becomes (24, 28).
        const CGPoint inBubble{label.origin.x + c.inLabel.x, label.origin.y + c.inLabel.y};
        cell->bubbleView()->gestureRecognizers().front()->handlePress(
            cell->bubbleView()->convertPointToWindow(inBubble), 0.1);
        EXPECT_EQ(UIApplication::sharedApplication().openedURLs(),
                  c.opens ? std::vector<std::string>{"https://example.com/x"} : std::vector<std::string>{});
    }
    // At x = 8 the point is in the second column of the second line, index 24 + 1 = 25; at x = 1
    // it is still on the space, 24. A point left of the label has no index.
    EXPECT_EQ(cell->characterIndexAtPoint({8, 26}), 25);
    EXPECT_EQ(cell->characterIndexAtPoint({1, 26}), 24);
    EXPECT_EQ(cell->characterIndexAtPoint({-1, 5}), ChatViewTextCell::kNoIndex);
    // The end of a range is exclusive: {25, 3} covers 25, 26 and 27, so 28 is already outside.
    EXPECT_TRUE(ChatViewTextCell::isIndexInRange(25, {25, 3}));
    EXPECT_FALSE(ChatViewTextCell::isIndexInRange(28, {25, 3}));
}

}  // namespace
