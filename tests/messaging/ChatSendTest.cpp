// The conversation screen over TCP to the fake IM service (attachments to the
// sandbox's file server), driven as a user would: a text with an emoji, a
// picture, a GIF picture, a file, a video and a voice note going out and
// showing their cells; messages arriving in the open conversation and in
// another one; a refused send marked failed and sent again from its row.

#include "SendMsg.pb.h"
#include "messaging/CommonTools.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/chat/CustomEmojiView.h"
#include "messaging/chat/cells/ChatViewFileCell.h"
#include "messaging/chat/cells/ChatViewImageCell.h"
#include "messaging/chat/cells/ChatViewTextCell.h"
#include "messaging/chat/cells/ChatViewVideoCell.h"
#include "messaging/chat/cells/ChatViewVoiceCell.h"
#include "platform/ui/UITextView.h"
#include "wire/MsgLiteBuffer.h"
#include "tests/messaging/ChatFixture.h"

#include <fstream>
#include <iterator>

namespace chattest {
namespace {

// The account has two roles: it is the peer of the open conversation and the session id under
// which the store keeps its messages.
constexpr const char* kMember = "member01";

// A file that cannot be opened gives an empty string, so a comparison with expected bytes fails
// instead of throwing.
std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ChatSendTest : public ChatIMTest {
protected:
    void openMember() {
        open(ChatViewController::initWithData(
            {{"patientName", "张三"}, {"voipAccount", kMember}, {"userName", "13800000000"}, {"userId", "u1"}}));
    }
    // The newest row's message once its send has ended; null if no send
    // ended in time.
    std::shared_ptr<RVMessage> newestSent() {
        // Only the last message is looked at, so the new one has to be in the array before this is
        // called; otherwise an earlier, finished message would satisfy the wait at once. A failed
        // send counts as ended too, which is why callers check the state themselves.
        const bool ended = waitUntil(
            [&] {
                return !chat->messageArray().empty() &&
                       chat->messageArray().back()->messageState != RVMessage::kSending;
            },
            60);
        return ended ? chat->messageArray().back() : nullptr;
    }
    std::shared_ptr<platform::UITableViewCell> newestCell() {
        // Rows and messages match one to one, so the last of 5 messages is row 4. An empty array
        // would ask for row -1; callers first make sure that there is a message.
        return cellOfRow(static_cast<int>(chat->messageArray().size()) - 1);
    }
    void pickFromMorePanel(const std::string& button, const std::filesystem::path& file) {
        // The kind's button is on the panel, so the panel opens first. The file comes last, for
        // the picker that the button brings up.
        driver.tap("更多");
        driver.tap(button);
        driver.pickFile(file.string());
    }
    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) {
        const auto path = files.path() / name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(ChatSendTest, EachKindOfMessageGoesOutAndShowsItsCell) {
    openMember();
    // A text with an expression from the emoji keyboard, sent with its key.
    driver.typeText(chat->inputTextView(), "你好");
    driver.tap("表情");
    const std::string smile = CommonTools::getExpressionStrById(0);
    driver.tap(smile);
    EXPECT_EQ(chat->inputTextView()->text(), "你好" + smile);
    driver.tap(CustomEmojiView::shardInstance()->subviews().back());  // its "发送"
    auto text = newestSent();
    ASSERT_NE(text, nullptr) << "the send ended";
    EXPECT_EQ(text->messageState, RVMessage::kSent);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewTextCell>(newestCell()));
    SendMsgInner request;
    // A result of 0 means that the request was parsed. The last request recorded under 29 belongs
    // to this text, because no later send has begun.
    ASSERT_EQ(MsgLiteBuffer::Parse(&request, requestsOf(29).back().plainData), 0);
    EXPECT_EQ(request.msgcontent(), "你好" + smile);
    EXPECT_EQ(chat->inputTextView()->text(), "你好" + smile) << "the emoji keyboard's send leaves the text";
    driver.tap("键盘");  // back to the keyboard
    chat->inputTextView()->resignFirstResponder();

    // A picture, redrawn as a JPEG of the caches.
    const auto photo = writeFile("photo.jpg", [] {
        // The lambda runs on the spot and draws a real picture of 40 by 30, since the picture has
        // to be readable to be redrawn as a JPEG.
        auto bytes = platform::UIImageJPEGRepresentation(
            *platform::UIImage::imageWithColor(*platform::UIColor::redColor(), {40, 30}), 0.9);
        return std::string(bytes.begin(), bytes.end());
    }());
    pickFromMorePanel("图片", photo);
    auto picture = newestSent();
    ASSERT_NE(picture, nullptr) << "the send ended";
    EXPECT_EQ(picture->messageState, RVMessage::kSent);
    auto pictureBody = std::static_pointer_cast<RVImageMessageBody>(picture->messageBody);
    EXPECT_TRUE(pictureBody->localPath.ends_with(".jpg"));
    EXPECT_NE(pictureBody->localPath, photo.string());
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewImageCell>(newestCell()));

    // A GIF picture keeps its bytes.
    const std::string gifBytes = std::string("GIF89a") + std::string(40, '\x01');
    // The content is a 6-byte header and 40 filler bytes, 46 in all, so equal bytes mean a plain
    // copy and no redrawing. The picked name ends in ".GIF", while the copy is expected to end in
    // ".gif".
    pickFromMorePanel("图片", writeFile("moving.GIF", gifBytes));
    auto gif = newestSent();
    ASSERT_NE(gif, nullptr) << "the send ended";
    auto gifBody = std::static_pointer_cast<RVImageMessageBody>(gif->messageBody);
    EXPECT_TRUE(gifBody->localPath.ends_with(".gif"));
    EXPECT_EQ(bytesOf(gifBody->localPath), gifBytes);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewImageCell>(newestCell()));

    // Any file, under its own name.
    pickFromMorePanel("文件", writeFile("notes.txt", "plan"));
    auto file = newestSent();
    ASSERT_NE(file, nullptr) << "the send ended";
    EXPECT_EQ(file->messageState, RVMessage::kSent);
    EXPECT_EQ(std::static_pointer_cast<RVFileMessageBody>(file->messageBody)->displayName, "notes.txt");
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewFileCell>(newestCell()));
    EXPECT_TRUE(driver.isShowing("notes.txt"));

    // A movie the export cannot read is not sent; the user's file stays.
    const std::size_t rows = chat->messageArray().size();
    // The row count taken just before shows that the failed export adds no message at all, not
    // even one marked failed.
    const auto broken = writeFile("broken.mp4", "not a movie");
    pickFromMorePanel("拍摄", broken);
    EXPECT_TRUE(driver.isShowing("视频无法转换，未发送"));
    EXPECT_EQ(chat->messageArray().size(), rows);
    EXPECT_TRUE(std::filesystem::exists(broken));
    // A video clip made ready goes as a video.
    chat->sendMediaMessage(
        std::make_shared<RVVideoMessageBody>(writeFile("clip.mp4", std::string(3000, 'v')).string(), "clip.mp4"));
    // This body went to the conversation directly, past the picker, so 3000 bytes that are no real
    // movie will do.
    auto video = newestSent();
    ASSERT_NE(video, nullptr) << "the send ended";
    EXPECT_EQ(video->messageState, RVMessage::kSent);
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewVideoCell>(newestCell()));

    // Five messages have gone out (text, picture, GIF, file and video), so the limit of 20 cuts
    // none off. The loop below also covers the GIF, whose state was not checked above.
    const auto stored = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(kMember, 20);
    ASSERT_EQ(stored.size(), chat->messageArray().size());
    for (const auto& message : stored) EXPECT_EQ(message->messageState, RVMessage::kSent) << message->messageId;
}

TEST_F(ChatSendTest, AVoiceNoteHeldLongEnoughIsSentAndAShortOneIsNot) {
    openMember();
    driver.tap("语音");
    auto hold = driver.findTappable("按住 说话");
    // The two holds, 0.3 and 2 seconds, lie on either side of the shortest length accepted. The
    // first must leave no message, so the newest message later can only be the second recording.
    driver.press(hold);
    EXPECT_TRUE(driver.isShowing("手指上划,取消发送"));
    driver.wait(0.3);
    driver.release();
    ASSERT_TRUE(waitUntil([&] { return driver.isShowing("录音时间过短"); }, 5));
    EXPECT_TRUE(chat->messageArray().empty());

    driver.press(hold);
    driver.wait(2);
    driver.release();
    auto note = newestSent();
    ASSERT_NE(note, nullptr) << "the send ended";
    EXPECT_EQ(note->messageState, RVMessage::kSent);
    auto body = std::static_pointer_cast<RVVoiceMessageBody>(note->messageBody);
    EXPECT_GE(body->duration, 1);
    EXPECT_TRUE(std::filesystem::path(body->localPath).filename().string().starts_with("tmp"));
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatViewVoiceCell>(newestCell()));
    EXPECT_FALSE(driver.isShowing("手指上划,取消发送")) << "the overlay is gone";
}

TEST_F(ChatSendTest, ArrivalsJoinTheOpenConversationAndCountInOthers) {
    openMember();
    const std::uint64_t base = fakeim::FakeLoginService::kVersion;
    pushMessage(base + 1, 1, kMember, kAccount, "药师您好");
    pushMessage(base + 2, 1, "member02", kAccount, "别的会员");
    ASSERT_TRUE(waitUntil([&] { return driver.isShowing("药师您好"); }));
    // Both arrivals are waited for before the checks that follow. Without this wait the other
    // member's text could be missing from the screen just because it had not come yet.
    ASSERT_TRUE(waitUntil([&] { return DeviceDBHelper::sharedInstance().sessionOf("member02") != nullptr; }));
    EXPECT_FALSE(driver.isShowing("别的会员"));
    EXPECT_EQ(chat->messageArray().size(), 1u);
    EXPECT_EQ(DeviceDBHelper::sharedInstance().sessionOf(kMember)->unreadCount, 0);
    EXPECT_EQ(DeviceDBHelper::sharedInstance().sessionOf("member02")->unreadCount, 1);
}

TEST_F(ChatSendTest, ARefusedSendIsMarkedFailedAndGoesOnceMoreFromItsRow) {
    openMember();
    fakeim::Reply refused;
    refused.code = 404;
    fake.script(29, {refused});
    driver.typeText(chat->inputTextView(), "再试一次");
    driver.pressReturn();
    auto message = newestSent();
    ASSERT_NE(message, nullptr) << "the send ended";
    ASSERT_EQ(message->messageState, RVMessage::kFailed);
    auto cell = std::static_pointer_cast<ChatViewCell>(newestCell());
    ASSERT_TRUE(cell->retryBtn()->isShownOnScreen());

    fake.script(29, {fakeim::Reply{}});
    driver.tap(cell->retryBtn());
    driver.chooseAlertButton("重发");
    // The resend works on the message object already held here: its own state turns from kFailed
    // to kSent, and the conversation keeps its one row.
    ASSERT_TRUE(waitUntil([&] { return message->messageState == RVMessage::kSent; }, 20));
    EXPECT_EQ(chat->messageArray().size(), 1u);
    EXPECT_FALSE(std::static_pointer_cast<ChatViewCell>(newestCell())->retryBtn()->isShownOnScreen());
    auto stored = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(kMember, 10);
    ASSERT_EQ(stored.size(), 1u);
    // The same id in a single stored row shows that the retry updates that row. The two requests
    // counted below are the refused send and the retry.
    EXPECT_EQ(stored[0]->messageId, message->messageId);
    EXPECT_EQ(stored[0]->messageState, RVMessage::kSent);
    EXPECT_EQ(requestsOf(29).size(), 2u);
}

}  // namespace
}  // namespace chattest
