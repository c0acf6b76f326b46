// What the conversation screen sends: texts and media as IM messages, the
// mass sends of articles and reminders and the nutrition plan over REST
// (their local copies stored only once the server took them), the more panel,
// picking pictures, GIF pictures, movies and files, and the send and download
// results of rows already shown.

#include "messaging/chat/ChatViewController.h"

#include "app/core/UserInfo.h"
#include "app/screens/NavigationRegistry.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/PatientModel.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/media/ChatMediaPreparation.h"
#include "platform/foundation/Log.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace {

// One button of the more panel: its image name (the pressed picture adds "_on"), its caption and
// the screen method a tap runs.
struct PanelEntry {
    const char* image;
    const char* title;
    void (ChatViewController::*action)();
};

// The order matters: createMoreView() takes the entries from index 4 on for the mass modes, so a
// new entry before "患教中心" would shift that cut. The grid has two rows of four, and a ninth entry
// would land on top of the fifth.
const PanelEntry kChatPanel[] = {
    {"bt_zp", "图片", &ChatViewController::pictureBtnTap},
    {"bt_pz", "拍摄", &ChatViewController::cameraBtnTap},
    {"bt_zp", "文件", &ChatViewController::fileBtnTap},
    {"bt_yyth", "电话回访", &ChatViewController::videoCallBtnTap},
    {"bt_hjzx", "患教中心", &ChatViewController::huanjiaoBtnTap},
    {"bt_kjhf", "营养方案", &ChatViewController::yingyangBtnTap},
    {"bt_yytx", "用药提醒", &ChatViewController::useDragBtnTap},
    {"bt_cltx", "测量提醒", &ChatViewController::celiangBtnTap},
};

// Tab and the Unicode space separators, from the plain space to the ideographic U+3000. Line
// breaks are left out on purpose of the trimming rule below: they stop it.
bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The text without the spaces (ideographic ones too) and tabs at its ends;
// line breaks stay.
std::string trimmed(const std::string& text) {
    // Code points, because the wider spaces take several bytes in UTF-8 and could not be matched
    // byte by byte. For example, space, "a", space, line break, space loses its first and last
    // character and keeps the space before the line break. An all-blank text moves begin up to end
    // and gives an empty string.
    const auto points = platform::TextMeasure::codePoints(text);
    std::size_t begin = 0, end = points.size();
    while (begin < end && isBlank(points[begin])) ++begin;
    while (end > begin && isBlank(points[end - 1])) --end;
    return platform::TextMeasure::utf8(points, begin, end);
}

std::string lastComponent(const std::filesystem::path& path) { return path.filename().string(); }

void showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<platform::UIAlertView>(title, message, nullptr, "确定");
    alert->show();
}

}  // namespace

// Builds the button grid below the input row. The panel itself is added in every case, but it
// stays empty for a conversation with the user's own account and for session ids that start with
// "g".
void ChatViewController::createMoreView() {
    auto panel = std::make_shared<platform::UIView>(platform::CGRect{0, 43, containerView_->frame().width(), 203});
    panel->setBackgroundColor(chat::grey(0.96));
    containerView_->addSubview(panel);
    std::vector<PanelEntry> entries;
    const auto account = DemoGlobalClass::sharedInstance().userName();
    if ((account && sessionId_ == *account) || sessionId_.starts_with("g")) return;
    // The mass modes get just the last four entries, which then fill the first row.
    if (isMassTitle())
        entries.assign(std::begin(kChatPanel) + 4, std::end(kChatPanel));
    else
        entries.assign(std::begin(kChatPanel), std::end(kChatPanel));
    std::weak_ptr<ChatViewController> weak = self();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Columns are 80 apart and rows 72. Entry 5 of the full panel, for example, is at x = 25 +
        // 80 * 1 = 105 and y = 82. A caption starts 55 below its button's top and is 15 high, so
        // the first row's captions end at 80, just above the second row.
        const double x = 25 + 80.0 * static_cast<double>(i % 4);
        const double y = i < 4 ? 10 : 82;
        auto button = std::make_shared<platform::UIButton>();
        button->setFrame({x, y, 50, 50});
        button->setImage(platform::UIImage::imageNamed(entries[i].image));
        button->setImage(platform::UIImage::imageNamed(std::string(entries[i].image) + "_on"),
                         platform::UIControlState::Highlighted);
        button->setAccessibilityLabel(entries[i].title);
        // The button lives in the screen's own view tree, so the handler holds the screen weakly
        // to avoid a cycle. The action is copied out of the entry because the entries vector is
        // gone when this method returns.
        button->addTarget(platform::UIControlEvents::TouchUpInside, [weak, action = entries[i].action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        });
        panel->addSubview(button);
        // The fifth caption is 20 wider but begins 10 further left, so it stays centred on its
        // button: 15 + 35 and 25 + 25 both give 50.
        auto label = std::make_shared<platform::UILabel>(i == 4 ? platform::CGRect{15, y + 55, 70, 15}
                                                                : platform::CGRect{x, y + 55, 50, 15});
        label->setFont(platform::UIFont::systemFontOfSize(12));
        label->setTextAlignment(platform::NSTextAlignment::Center);
        label->setText(entries[i].title);
        panel->addSubview(label);
    }
}

// Common path of the picture, camera and file buttons. The media types asked for here come back as
// info.mediaType and decide in didFinishPickingMediaWithInfo() how the pick is sent.
void ChatViewController::presentPicker(platform::UIImagePickerControllerSourceType source,
                                       std::vector<std::string> mediaTypes) {
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->sourceType = source;
    picker->mediaTypes = std::move(mediaTypes);
    // In seconds; it limits movies, which the camera button also allows.
    picker->videoMaximumDuration = 30;
    picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(self()));
    // The picker is shown with the default status bar; both delegate methods, picked and
    // cancelled, set the light one again. A new way out of the picker has to do the same.
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::Default);
    presentViewController(picker, true);
}

void ChatViewController::pictureBtnTap() {
    endOperation();
    presentPicker(platform::UIImagePickerControllerSourceType::PhotoLibrary, {platform::kUTTypeImage});
}

void ChatViewController::cameraBtnTap() {
    endOperation();
    // Asked before presenting, since a device without a camera cannot show a picker with that
    // source.
    if (!platform::UIImagePickerController::isSourceTypeAvailable(
            platform::UIImagePickerControllerSourceType::Camera)) {
        showAlert("提示", "设备不支持摄像头");
        return;
    }
    presentPicker(platform::UIImagePickerControllerSourceType::Camera,
                  {platform::kUTTypeImage, platform::kUTTypeMovie});
}

// Any file of the library goes as a file message.
void ChatViewController::fileBtnTap() {
    endOperation();
    presentPicker(platform::UIImagePickerControllerSourceType::PhotoLibrary, {platform::kUTTypeData});
}

void ChatViewController::videoCallBtnTap() {
    endOperation();
    toCallUser();
}

// In the mass modes no single member is passed on; the shared PatientModel is marked with "HJ"
// instead, the value that pickedMembersOrTag() refuses to treat as a tag.
void ChatViewController::huanjiaoBtnTap() {
    endOperation();
    if (isMassTitle()) {
        PatientModel::getInstance().setHjTag("HJ");
        pushScreen(NavigationRegistry::shared().make("HuanjiaoCenterVC"));
    } else {
        pushScreen(NavigationRegistry::shared().make("HuanjiaoCenterVC", {{"member", tempD_}}));
    }
}

void ChatViewController::useDragBtnTap() { openReminders("用药提醒"); }

void ChatViewController::celiangBtnTap() { openReminders("测量提醒"); }

void ChatViewController::openReminders(const std::string& title) {
    endOperation();
    if (isMassTitle()) {
        pushScreen(NavigationRegistry::shared().make("RemindMsgVC", {{"title", title}}));
    } else {
        // The title is added to a copy, so tempD_ keeps the member as it was for later requests.
        auto member = tempD_;
        member["title"] = title;
        pushScreen(NavigationRegistry::shared().make("RemindMsgVC", {{"member", member}}));
    }
}

void ChatViewController::yingyangBtnTap() {
    // A member's plan goes to the member; in the mass modes to the tag or the
    // picked members the screen addresses.
    MassAddress address;
    // The first address found wins: the member, then patientTag_, then what pickedMembersOrTag()
    // yields. Ids are wrapped in commas, so userId 57 is sent as ",57,".
    if (const auto userId = chat::textOf(tempD_, "userId"); !userId.empty())
        address.userIds = "," + userId + ",";
    else if (!patientTag_.empty())
        address.tag = patientTag_;
    else
        address = pickedMembersOrTag(patientType_);
    // No article is passed, so the article fields go out empty and isHuanJiao is false. The label
    // kNutritionRequest separates this reply from that of an article or reminder, although both go
    // to the same path.
    sendMassRequest(address, 3, 0, "nes", nullptr, kNutritionRequest);
}

void ChatViewController::sendTextMessage() {
    // Trimmed before the check, so a text of spaces alone is refused and never reaches the helper.
    const std::string text = trimmed(inputTextView_->text());
    if (text.empty()) {
        showAlert("", "不能发送空白消息");
        return;
    }
    postMessageChanged(DeviceChatHelper::sharedInstance().sendTextMessage(text, sessionId_));
}

void ChatViewController::sendMediaMessage(const std::shared_ptr<RVMessageBody>& body) {
    // Without a body there is neither a message to send nor a row to add.
    if (!body) return;
    postMessageChanged(DeviceChatHelper::sharedInstance().sendMediaMessage(body, sessionId_));
}

// Sends the prepared reminder. In the mass modes this only starts the sequence: the left count is
// fetched first, and the reminder text stays until the server has accepted the mass send.
// Otherwise it goes out at once as an IM message.
void ChatViewController::sendMsgAction() {
    if (isMassTitle()) {
        getMsgLeftCount();
        return;
    }
    postMessageChanged(DeviceChatHelper::sharedInstance().sendTextMessage(remindMsg_, sessionId_));
    inputTextView_->setText("");
    inputTextView_->resignFirstResponder();
    // Clearing the text and hiding the button ends this reminder, so a second tap cannot send it
    // again.
    remindMsg_.clear();
    sendBtn_->setHidden(true);
}

void ChatViewController::getMsgLeftCount() {
    // Must be set before the request starts: the reply handlers receive no request name and tell
    // replies apart by req_ alone.
    req_ = kLeftCountPath;
    YMNetLib::getInstance()->connectWithAction(kLeftCountPath, "GET",
                                               "employeeUserId=" + UserInfo::sharedInstance().userId().value_or(""), {},
                                               std::static_pointer_cast<YMNetLibDelegate>(self()));
}

// Gives an address with exactly one of its two fields set. A tag that is present, not empty and
// not "HJ" is used as it is; otherwise the ids picked in PatientModel are. With nobody picked the
// list is a lone comma, the same value sendMassRequest() falls back to.
ChatViewController::MassAddress ChatViewController::pickedMembersOrTag(const std::optional<std::string>& tag) const {
    if (tag && !tag->empty() && *tag != "HJ") return {std::nullopt, *tag};
    std::string userIds = ",";
    for (const auto& id : PatientModel::getInstance().getUserIds()) userIds += id;
    return {userIds, std::nullopt};
}

// Posts one mass send. The address becomes either "tag" or "userIds", and a tag wins if both are
// set. The sender's profile and the article travel as JSON text inside the "userData" field. The
// req label is kept for the reply and does not affect the path.
void ChatViewController::sendMassRequest(const MassAddress& address, int type, int sendSMS,
                                         const std::string& messageId, const Dictionary* article,
                                         const std::string& req) {
    auto& user = UserInfo::sharedInstance();
    // The ordered type keeps the keys in the order written here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json data{{"head_url", user.headImgUrl().value_or("")},
                                {"user_name", user.patientName().value_or("")},
                                {"user_id", user.userId().value_or("")},
                                {"telephone", user.userName().value_or("")},
                                {"article_title", article ? chat::textOf(*article, "title") : ""},
                                {"link_url", article ? chat::textOf(*article, "linkUrl") : ""},
                                {"article_summary", article ? chat::textOf(*article, "summary") : ""},
                                {"article_img", article ? chat::textOf(*article, "imgUrl") : ""},
                                {"isHuanJiao", article != nullptr}};
    platform::QueryItems body{{"branchStoreId", user.branchStoreId().value_or("")},
                              {"employeeUserId", user.userId().value_or("")}};
    if (address.tag)
        body.emplace_back("tag", *address.tag);
    else
        body.emplace_back("userIds", address.userIds.value_or(","));
    body.emplace_back("messageId", messageId);
    body.emplace_back("type", std::to_string(type));
    body.emplace_back("sendSMS", std::to_string(sendSMS));
    body.emplace_back("sendBM", "1");
    // Wrapped once more under "user_data" and written with an indent of two spaces. dump() throws
    // on text that is not valid UTF-8.
    body.emplace_back("userData", nlohmann::ordered_json{{"user_data", data}}.dump(2));
    req_ = req;
    YMNetLib::getInstance()->connectWithAction(kMassSendPath, "POST", std::nullopt, body,
                                               std::static_pointer_cast<YMNetLibDelegate>(self()));
}

// Sends the article to one member. tempD_ serves twice here: it holds the article's fields and the
// member's userId.
void ChatViewController::sendArticleToMember() {
    // Set before the request, as the success reply takes it from here and stores it in the
    // conversation; a failure drops it.
    pendingCopy_ = DeviceChatHelper::articleText(chat::textOf(tempD_, "title"), chat::textOf(tempD_, "summary"),
                                                 chat::textOf(tempD_, "imgUrl"));
    sendMassRequest({"," + chat::textOf(tempD_, "userId") + ",", std::nullopt}, 2, 0, messageId_, &tempD_,
                    kMassSendPath);
}

// As sendArticleToMember(), but addressed to the tag or the picked members instead of the userId
// in tempD_.
void ChatViewController::sendHJmsg() {
    pendingCopy_ = DeviceChatHelper::articleText(chat::textOf(tempD_, "title"), chat::textOf(tempD_, "summary"),
                                                 chat::textOf(tempD_, "imgUrl"));
    sendMassRequest(pickedMembersOrTag(patientType_), 2, 0, messageId_, &tempD_, kMassSendPath);
}

// Handles the replies to the left count, the mass send and the nutrition plan, told apart by req_.
// A reply counts as a success only when its state is 1; a completed request can therefore still
// end in massSendFailed(), with the server's own reason.
void ChatViewController::NetDoOverSuccess(const JsonValue& reply) {
    const bool success = YMNetDataUtil::getSuccessState(reply) == 1;
    if (req_ == kLeftCountPath) {
        // The count goes to showNotice(); without success the sequence stops here and the reminder
        // is kept.
        if (success) showNotice(reply["leftCount"].stringValue());
        return;
    }
    if (req_ != kMassSendPath && req_ != kNutritionRequest) return;
    platform::Log::info("mass send reply: " + reply.dump());
    if (!success) {
        massSendFailed(reply["msg"].stringValue());
        return;
    }
    // A nutrition plan leaves no copy in the conversation, just the notice.
    if (req_ == kNutritionRequest) {
        showNutrionNotice();
        return;
    }
    inputTextView_->resignFirstResponder();
    // The copy of what went out, in this conversation (the article card, or
    // the reminder in the mass session).
    if (auto copy = std::exchange(pendingCopy_, std::nullopt)) {
        // The marker in the text alone decides the kind: a copy that contains it is stored as an
        // article, any other as chat text. Only the latter was a reminder, so only then are the
        // reminder and its button cleared.
        const bool article = copy->find("[患教]") != std::string::npos;
        postMessageChanged(DeviceChatHelper::sharedInstance().sendTextMessage(
            *copy, sessionId_, article ? DeviceChatHelper::TextKind::Article : DeviceChatHelper::TextKind::Chat));
        if (!article) {
            if (sendBtn_) sendBtn_->setHidden(true);
            remindMsg_.clear();
        }
    }
}

// Covers requests that brought no usable reply, hence the empty reason. A failed left count shows
// nothing, as no message had been sent yet.
void ChatViewController::NetDoOverFaild(const platform::HTTPError&) {
    if (req_ == kMassSendPath || req_ == kNutritionRequest) massSendFailed({});
}

void ChatViewController::massSendFailed(const std::string& reason) {
    // Dropped, so that a later success cannot store a text that never went out.
    pendingCopy_.reset();
    chat::showTextHUD(view(), reason.empty() ? "发送失败" : "发送失败：" + reason, 2);
}

void ChatViewController::showNutrionNotice() {
    auto alert = platform::UIAlertController::alertControllerWithTitle("系统提示", "发送成功",
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("确定", platform::UIAlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// Carries a send result over to the row already shown. Notifications without a message, for
// another session or for a message not in the list are ignored.
void ChatViewController::sendMessageCompletion(const platform::NSNotification& notification) {
    auto message = notification.value<std::shared_ptr<RVMessage>>(KMessageKey);
    if (!message || !*message || (*message)->sessionId != sessionId_) return;
    auto row = rowOfMessageId((*message)->messageId);
    if (!row) return;
    // Only the state is copied; the row keeps its message object, so metrics stored under that
    // object's address still apply.
    messageArray_[*row]->messageState = (*message)->messageState;
    reloadRow(*row);
}

// Replaces the row's message once its attachment has arrived. Results other than code 200 leave
// the row as it was.
void ChatViewController::downloadMediaAttachFileCompletion(const platform::NSNotification& notification) {
    auto error = notification.value<RVError>(KErrorKey);
    auto message = notification.value<std::shared_ptr<RVMessage>>(KMessageKey);
    if (!error || error->errorCode != 200 || !message || !*message || (*message)->sessionId != sessionId_) return;
    auto row = rowOfMessageId((*message)->messageId);
    if (!row) return;
    // The metrics are keyed by the message's address, so they must go before the message is
    // replaced. Afterwards the old key would be lost, and a new message at the same address could
    // pick up stale sizes.
    rowMetrics_.erase(messageArray_[*row].get());
    messageArray_[*row] = *message;
    tableView_->reloadData();
}

// Closes the picker, then sends by media type. Anything that is neither a movie nor plain data
// counts as a picture.
void ChatViewController::didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                       const platform::UIImagePickerInfo& info) {
    picker.dismissViewControllerAnimated(true);
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    if (info.mediaType == platform::kUTTypeMovie) {
        sendPickedMovie(info.mediaURL);
    } else if (info.mediaType == platform::kUTTypeData) {
        sendPickedFile(info.mediaURL);
    } else {
        sendPickedPicture(info);
    }
}

void ChatViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
}

// The user's own movie stays where it is: only the converted copy is sent.
void ChatViewController::sendPickedMovie(const std::string& moviePath) {
    auto converted = chatmedia::convertToMp4(moviePath);
    if (!converted) {
        chat::showTextHUD(view(), "视频无法转换，未发送", 2);
        return;
    }
    sendMediaMessage(std::make_shared<RVVideoMessageBody>(converted->string(), lastComponent(*converted)));
}

void ChatViewController::sendPickedPicture(const platform::UIImagePickerInfo& info) {
    // Lower case makes ".GIF" and ".gif" alike. A pick without a reference URL has no extension
    // and is saved from its image.
    std::string extension = std::filesystem::path(info.referenceURL).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A GIF is saved from its source, since a single UIImage drawn from it would not stand for the
    // original file. If nothing could be saved, no message is made.
    auto saved = extension == ".gif" ? chatmedia::saveGifToDocument(info.referenceURL)
                                     : chatmedia::saveToDocument(info.originalImage);
    if (!saved) return;
    sendMediaMessage(std::make_shared<RVImageMessageBody>(saved->string(), lastComponent(*saved)));
}

// A copy in the caches directory goes, under the file's own name.
void ChatViewController::sendPickedFile(const std::string& path) {
    const std::filesystem::path source(path);
    // += joins text without a path separator, so report.pdf becomes a file named with the
    // timestamp followed by "_report.pdf" in the caches directory.
    const auto copy = std::filesystem::path(chat::cachesFileNamedNow("")) += "_" + lastComponent(source);
    std::error_code error;
    std::filesystem::create_directories(copy.parent_path(), error);
    // Its outcome decides alone: a directory that could not be created also makes the copy fail.
    // The error_code overload returns false where the other would throw.
    if (!std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, error)) {
        chat::showTextHUD(view(), "文件无法读取，未发送", 2);
        return;
    }
    // The path is the copy's, but the name is the original's, so the timestamp does not show in
    // the message.
    sendMediaMessage(std::make_shared<RVFileMessageBody>(copy.string(), lastComponent(source)));
}
