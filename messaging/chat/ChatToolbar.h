#pragma once
// The conversation's input toolbar at the bottom of the screen: the growing
// text input (one to four lines), the emoji keyboard, the place of the more
// panel and the hold-to-talk button, in four display states (0 the text
// input, 1 the emoji keyboard, 2 the more panel, 3 the voice button) that
// follow the system keyboard and move the message list's bottom with them.
// It owns those views, the display state and the keyboard's notification.
// The reminder modes get a ReminderToolbar. Main thread.

#include "messaging/chat/ChatMode.h"
#include "messaging/chat/CustomEmojiView.h"
#include "platform/foundation/NSNotificationCenter.h"

#include <functional>
#include <memory>
#include <string>

class ChatMessageList;
class ChatSender;
class VoiceNoteRecorder;

namespace platform {
class UIButton;
class UIImageView;
class UITextView;
class UIView;
}  // namespace platform

class ChatToolbar : public CustomEmojiViewDelegate, public std::enable_shared_from_this<ChatToolbar> {
public:
    // What the toolbar moves and hands its input to.
    struct Parts {
        std::weak_ptr<ChatMessageList> list;
        std::weak_ptr<ChatSender> sender;
        std::weak_ptr<VoiceNoteRecorder> recorder;
    };
    // The toolbar of the mode; sendReminder is the reminder modes' "发送".
    static std::shared_ptr<ChatToolbar> make(const ChatMode& mode, std::function<void()> sendReminder);
    ~ChatToolbar() override;

    // Builds the toolbar in the view under the list (viewHeight: the
    // screen's height less its bars).
    void build(platform::UIView& view, double viewHeight, Parts parts);
    // The first appearance: the emoji keyboard joins the view (off screen),
    // and a reminder comes up in the text input, ready to be sent.
    void attachEmojiKeyboard(platform::UIView& view);
    // The more panel below the row, which lies behind the system keyboard
    // while that is up.
    void setMorePanel(std::shared_ptr<platform::UIView> panel) { morePanel_ = std::move(panel); }
    void observeKeyboard();
    void stopObservingKeyboard();

    void switchToolbarDisplay(int tag);
    void toolbarDisplayChangedToFrameY(double y, double duration);
    void keyboardWillChangeFrame(const platform::NSNotification& notification);
    // Closes the keyboard and the panels (not the voice button).
    void endOperation();
    // The list was touched: everything closes, without scrolling the list.
    void closeForTouchedList();
    // The next move of the toolbar leaves the list where it is.
    void keepListPosition() { followBottom_ = false; }
    // Sends what the input holds, leaving the input as it is.
    bool sendTypedText();

    void emojiBtnInput(int index) override;
    void backspaceText() override;
    void emojiSendBtn() override;

    int toolbarDisplay() const { return toolbarDisplay_; }
    const std::shared_ptr<platform::UIView>& containerView() const { return containerView_; }
    const std::shared_ptr<platform::UITextView>& inputTextView() const { return inputTextView_; }

protected:
    explicit ChatToolbar(std::string remindMsg);
    // The reminder still to be sent (empty once sent).
    std::string remindMsg_;
    // Hooks of the modes: a button of their own beside the input, and what
    // the input shows while it is edited.
    virtual void addModeButtons(platform::UIView&, const platform::UIButton& /*moreButton*/) {}
    virtual void didBeginEditing() {}
    virtual void didEndEditing() {}
    void inputTextChanged(platform::UITextView& textView);

private:
    class TextInputDelegate;
    friend class TextInputDelegate;

    void setInputFrameImage(const std::string& imageName);
    void inputHeightChanged(double height);
    bool inputShouldChangeText(const std::string& replacement);
    void inputDidBeginEditing();
    void inputDidEndEditing();
    void setToolbarButtonImages();
    void moveEmojiView(double y, double delay);
    // The toolbar row at the bottom edge, the more panel below it.
    double closedY() const;
    double viewBottom() const;

    Parts parts_;
    // An article sent to many takes no typing.
    bool inputEditable_ = true;
    double viewHeight_ = 0;
    // The screen's view, whose bottom the emoji keyboard hides under.
    std::weak_ptr<platform::UIView> view_;
    // Whether the next move scrolls the list to its bottom.
    bool followBottom_ = true;
    bool emojiAttached_ = false;
    int toolbarDisplay_ = 0;
    bool isDisplayKeyborad_ = false;
    double oldInputHeight_ = 203;
    std::shared_ptr<platform::UIView> containerView_;
    std::shared_ptr<platform::UIImageView> inputMaskImage_;
    std::shared_ptr<platform::UITextView> inputTextView_;
    std::shared_ptr<TextInputDelegate> textInputDelegate_;
    std::shared_ptr<platform::UIView> inputView_;
    std::shared_ptr<platform::UIButton> recordBtn_;
    std::shared_ptr<platform::UIButton> emojiBtn_;
    std::shared_ptr<platform::UIButton> switchVoiceBtn_;
    std::shared_ptr<platform::UIButton> moreBtn_;
    std::shared_ptr<platform::UIView> morePanel_;
    std::shared_ptr<CustomEmojiView> emojiView_;
    platform::NotificationObserverToken keyboardObserver_;
};

// The reminder modes: "发送" beside the input sends the reminder, which the
// input shows while it is edited; once sent, the button goes.
class ReminderToolbar : public ChatToolbar {
public:
    ReminderToolbar(std::string remindMsg, std::function<void()> sendReminder);
    const std::string& remindMsg() const { return remindMsg_; }
    // The reminder went: the input empties and gives up the keyboard, the button goes.
    void reminderSent();

private:
    void addModeButtons(platform::UIView& container, const platform::UIButton& moreButton) override;
    void didBeginEditing() override;
    void didEndEditing() override;

    std::function<void()> sendReminder_;
    std::shared_ptr<platform::UIButton> sendBtn_;
};
