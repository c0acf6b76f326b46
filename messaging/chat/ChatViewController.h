#pragma once
// The conversation screen: the messages of one IM session from the local IM
// database, fifteen at a time (older pages through a load-more row at the
// top), new ones appended as they are sent or received; the input toolbar
// with the emoji keyboard, voice notes and the more panel; the edit menu,
// playback and re-send; and the mass sends of reminders and articles. One
// class for all its modes: the initialiser picks the mode (msgTag).
//
// The code is split by concern: ChatViewController.cpp (modes, set-up,
// notifications), ChatMessageList.cpp (paging, rows, heights, cells),
// ChatActions.cpp (events, playback, edit menu, navigation buttons),
// ChatToolbar.cpp (toolbar, emoji keyboard, recording), ChatSending.cpp
// (sending, more panel, picking, REST replies). Main thread.

#include "messaging/CDBaseVC.h"
#include "messaging/YMNetLib.h"
#include "messaging/chat/CustomEmojiView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The screen's own notifications: scroll the last row into view, and load
// the next older page (both without object).
inline constexpr const char* KNOTIFICATION_ScrollTable = "KNOTIFICATION_ScrollTable";
inline constexpr const char* KNOTIFICATION_RefreshMoreData = "KNOTIFICATION_RefreshMoreData";

struct RVMessage;
class RVMessageBody;

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UIMenuController;
class UIMenuItem;
class UITextView;
class UIGestureRecognizer;
}  // namespace platform

class ChatViewController : public CDBaseVC,
                           public platform::UITableViewDataSource,
                           public platform::UITableViewDelegate,
                           public YMNetLibDelegate,
                           public platform::UIAlertViewDelegate,
                           public platform::UIImagePickerControllerDelegate,
                           public CustomEmojiViewDelegate {
public:
    using Dictionary = platform::PlistValue::Dictionary;

    // The modes.
    static constexpr const char* kPersonalChart = "personalChart";
    static constexpr const char* kPersonalRemind = "personalRemind";
    static constexpr const char* kSendHJ = "sendHJ";
    static constexpr const char* kMsgHJ = "msgHJ";
    static constexpr const char* kMsgRemind = "msgRemind";
    static constexpr const char* kMsgQunfa = "msgQunfa";
    // The titles that change the screen.
    static constexpr const char* kMassTitle = "群发消息";
    static constexpr const char* kStaffGroupTitle = "药师管理组";
    // The local session every mass send is stored in.
    static constexpr const char* kMassSessionId = " ";
    // Messages per page.
    static constexpr int kPageSize = 15;
    // The REST paths (req) the replies are told apart by.
    static constexpr const char* kMassSendPath = "messages/patients/group";
    static constexpr const char* kLeftCountPath = "messages/patients/group/leftCount?";
    static constexpr const char* kNutritionRequest = "SendNutrion_API";

    // The initialisers: a member (chat, a reminder for one member, or an
    // article for one member), an IM session by id, an article for many, a
    // reminder for many, a mass message to picked members.
    static std::shared_ptr<ChatViewController> initWithData(const Dictionary& member);
    static std::shared_ptr<ChatViewController> initWithSessionId(const std::string& sessionId);
    static std::shared_ptr<ChatViewController> initWithHJData(const Dictionary& article,
                                                              const std::optional<std::string>& patientType);
    static std::shared_ptr<ChatViewController> initReMindMsg(const Dictionary& reminder);
    static std::shared_ptr<ChatViewController> initPatientType(const std::string& patientType);

    ~ChatViewController() override;

    const std::string& sessionId() const { return sessionId_; }
    const std::string& titleName() const { return titleName_; }
    const std::optional<std::string>& msgTag() const { return msgTag_; }
    const Dictionary& tempD() const { return tempD_; }
    const std::string& remindMsg() const { return remindMsg_; }
    const std::optional<std::string>& patientType() const { return patientType_; }
    const std::string& patientTag() const { return patientTag_; }
    const std::string& messageId() const { return messageId_; }
    const std::string& req() const { return req_; }

    // The rows: messages oldest first; an empty pointer at index 0 stands
    // for the older messages not loaded yet.
    const std::vector<std::shared_ptr<RVMessage>>& messageArray() const { return messageArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }
    const std::shared_ptr<RVMessage>& playVoiceMessage() const { return playVoiceMessage_; }
    int toolbarDisplay() const { return toolbarDisplay_; }
    const std::shared_ptr<platform::UIView>& containerView() const { return containerView_; }
    const std::shared_ptr<platform::UITextView>& inputTextView() const { return inputTextView_; }
    const std::shared_ptr<platform::UIImageView>& amplitudeImageView() const { return amplitudeImageView_; }
    const std::shared_ptr<platform::UILabel>& recordInfoLabel() const { return recordInfoLabel_; }

    // Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The message list.
    // Without a notification: the first page; with a message notification:
    // appends the message when it belongs to this session.
    void refreshTableView(const platform::NSNotification* notification);
    void loadMoreMessage();
    void scrollViewToBottom(bool animated);
    void scrollTableView();
    void clearMessageArray(const platform::NSNotification& notification);
    void clearTableView();
    // The article card: "title", "text" (summary) and "imgUrl".
    std::shared_ptr<platform::UIView> bubbleView(const Dictionary& article, bool own, int position);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;

    // Actions on messages (the cells' custom events arrive here).
    void dispatchCustomEventWithName(const std::string& name, const platform::CustomEventUserInfo& userInfo) override;
    void voiceCellBubbleViewTap(const std::shared_ptr<RVMessage>& message);
    void imageCellBubbleViewTap(const std::shared_ptr<RVMessage>& message);
    void videoCellPlayVideoTap(const std::shared_ptr<RVMessage>& message);
    void fileCellBubbleViewTap(const std::shared_ptr<RVMessage>& message);
    void playVoiceMessage(const std::shared_ptr<RVMessage>& message);
    std::vector<std::string> getImageMessageLocalPath();
    void showPhotoBrowser(const std::vector<std::string>& items, int index);
    int getImageMessageIndex(const RVMessageBody& body);
    void cellHandleLongPress(platform::UIGestureRecognizer& recognizer);
    void showMenuViewController(const std::shared_ptr<platform::UIView>& view, int messageType);
    void copyMenuAction();
    void deleteMenuAction();
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;
    void popViewController();
    void groupUserAction();
    void phoneAction();
    void toCallUser();
    void endOperation();
    // The SMS choice of a mass send, with the count still available today.
    void showNotice(const std::string& leftCount);

    // The input toolbar.
    void createToolBarView();
    void switchToolbarDisplay(int tag);
    void toolbarDisplayChangedToFrameY(double y, double duration);
    void keyboardWillChangeFrame(const platform::NSNotification& notification);
    void emojiBtnInput(int index) override;
    void backspaceText() override;
    void emojiSendBtn() override;
    void recordButtonTouchDown();
    void recordButtonTouchUpOutside();
    void recordButtonTouchUpInside();
    void recordDragOutside();
    void recordDragInside();
    void recordingAmplitude(const platform::NSNotification& notification);

    // Sending and the more panel.
    void createMoreView();
    void pictureBtnTap();
    void cameraBtnTap();
    void fileBtnTap();
    void videoCallBtnTap();
    void huanjiaoBtnTap();
    void yingyangBtnTap();
    void useDragBtnTap();
    void celiangBtnTap();
    void sendTextMessage();
    void sendMediaMessage(const std::shared_ptr<RVMessageBody>& body);
    void sendMsgAction();
    void getMsgLeftCount();
    void NetDoOverSuccess(const JsonValue& reply) override;
    // A mass send or nutrition plan the server did not take shows
    // "发送失败"; nothing is stored as sent.
    void NetDoOverFaild(const platform::HTTPError& error) override;
    void showNutrionNotice();
    void sendMessageCompletion(const platform::NSNotification& notification);
    void downloadMediaAttachFileCompletion(const platform::NSNotification& notification);
    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

private:
    // Made only by the initialisers: a screen without a mode and session
    // is no screen.
    ChatViewController();
    class TextInputDelegate;
    friend class TextInputDelegate;

    std::shared_ptr<ChatViewController> self();
    bool isMassTitle() const { return titleName_ == kMassTitle; }
    bool isMode(const char* mode) const { return msgTag_ && *msgTag_ == mode; }
    bool isReminderMode() const { return isMode(kPersonalRemind) || isMode(kMsgRemind); }
    void registerObservers();
    void messageChanged(const platform::NSNotification& notification);
    void scrollTableNotification(const platform::NSNotification& notification);
    void loadMoreNotification(const platform::NSNotification& notification);
    void buildNavigationItems();
    void buildRecordOverlay();
    void sendArticleToMember();
    void sendHJmsg();
    // The mass send: "userIds" of the picked members or one member, or a tag.
    struct MassAddress {
        std::optional<std::string> userIds;
        std::optional<std::string> tag;
    };
    void sendMassRequest(const MassAddress& address, int type, int sendSMS, const std::string& messageId,
                         const Dictionary* article, const std::string& req);
    MassAddress pickedMembersOrTag(const std::optional<std::string>& tag) const;
    void postMessageChanged(const std::shared_ptr<RVMessage>& message);
    void scheduleScrollTable();
    std::shared_ptr<platform::UITableViewCell> articleCell(platform::UITableView& tableView, const RVMessage& message);
    void reloadRow(int row);
    std::optional<int> rowOfMessageId(const std::string& messageId) const;
    void stopPlaybackWithoutReload();
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen);
    void openMemberHome(const std::string& memberUserName);
    void fetchAttachment(const std::shared_ptr<RVMessage>& message, std::function<void(ChatViewController&)> then);
    // The SMS choice made: the mass send of the reminder, and its copy here.
    void sendMassReminder(int sendSMS);
    void showToast(const std::string& text, double seconds);
    void setInputFrameImage(const std::string& imageName);
    void inputHeightChanged(double height);
    void inputTextChanged(platform::UITextView& textView);
    // The toolbar row at the bottom edge, the more panel below it.
    double closedY() const;
    void showRecordOverlay(bool show);
    bool inputShouldChangeText(const std::string& replacement);
    void inputDidBeginEditing();
    void inputDidEndEditing();
    void setToolbarButtonImages();
    void moveEmojiView(double y, double delay);
    void presentPicker(platform::UIImagePickerControllerSourceType source, std::vector<std::string> mediaTypes);
    void openReminders(const std::string& title);
    void massSendFailed(const std::string& reason);
    void sendPickedFile(const std::string& path);
    void sendPickedMovie(const std::string& moviePath);
    void sendPickedPicture(const platform::UIImagePickerInfo& info);

    std::string sessionId_;
    std::string titleName_;
    std::optional<std::string> msgTag_;
    Dictionary tempD_;
    std::string remindMsg_;
    std::optional<std::string> patientType_;
    std::string patientTag_;
    std::string messageId_;
    std::string req_;
    // The text to store in this conversation once the mass send in flight
    // succeeds: the article card or the reminder.
    std::optional<std::string> pendingCopy_;
    std::vector<std::shared_ptr<RVMessage>> messageArray_;
    // What the height of each message's row is made of (dropped with its row).
    struct RowMetrics {
        double body = 0;
        bool measured = false;
        bool showTime = false;
        bool timeDecided = false;
    };
    std::unordered_map<const RVMessage*, RowMetrics> rowMetrics_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::shared_ptr<platform::UILabel> titleUserName_;
    std::vector<std::string> photos_;
    std::shared_ptr<RVMessage> playVoiceMessage_;
    // The message of the re-send alert on screen.
    std::shared_ptr<RVMessage> resendCandidate_;
    std::shared_ptr<platform::UIImageView> amplitudeImageView_;
    std::shared_ptr<platform::UILabel> recordInfoLabel_;
    std::shared_ptr<platform::UIButton> sendBtn_;

    platform::NotificationObserverToken keyboardObserver_;
    platform::NotificationObserverToken amplitudeObserver_;
    platform::NotificationObserverToken scrollObserver_;
    platform::NotificationObserverToken moreDataObserver_;
    // A load of older messages is on its way (the load-more row asked once).
    bool loadMorePending_ = false;

    double viewHeight_ = 0;
    bool isScrollToButtom_ = true;
    bool scrolledToBottomOnce_ = false;
    bool emojiAttached_ = false;
    std::optional<platform::NSIndexPath> longPressIndexPath_;
    std::shared_ptr<platform::UIMenuItem> copyMenuItem_;
    std::shared_ptr<platform::UIMenuItem> deleteMenuItem_;

    std::shared_ptr<platform::UIView> containerView_;
    std::shared_ptr<platform::UIImageView> inputMaskImage_;
    std::shared_ptr<platform::UITextView> inputTextView_;
    std::shared_ptr<TextInputDelegate> textInputDelegate_;
    int toolbarDisplay_ = 0;
    bool isDisplayKeyborad_ = false;
    double oldInputHeight_ = 203;
    std::shared_ptr<platform::UIView> inputView_;
    std::shared_ptr<platform::UIButton> recordBtn_;
    std::shared_ptr<platform::UIButton> emojiBtn_;
    std::shared_ptr<platform::UIButton> switchVoiceBtn_;
    std::shared_ptr<platform::UIButton> moreBtn_;
    std::shared_ptr<CustomEmojiView> emojiView_;
};
