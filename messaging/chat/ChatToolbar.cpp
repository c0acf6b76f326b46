/*
 * Runs the bar under the message list: it builds the input row and its buttons, switches between
 * the four display states and moves the bar and the list's bottom edge together. A button tap
 * enters switchToolbarDisplay(), which either moves the bar itself or raises or drops the system
 * keyboard and lets keyboardWillChangeFrame() finish the move from the state just stored. Both
 * ways end in toolbarDisplayChangedToFrameY(). A change of the input's height is separate: it
 * resizes the frames directly and keeps the bar's bottom edge in place. build() has to run before
 * the other calls that touch the views, and the list has to be built before it.
 */
#include "messaging/chat/ChatToolbar.h"

#include "messaging/CommonTools.h"
#include "messaging/chat/ChatMessageList.h"
#include "messaging/chat/ChatSender.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/VoiceNoteRecorder.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITextView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRowHeight = 43;
// The row and the panel below it, 43 + 160. The panel part hangs below the view's bottom edge
// while the bar is closed.
constexpr double kContainerHeight = 203;
constexpr double kPanelHeight = 160;
constexpr double kEmojiOffset = 126;
// The keyboard reports its frames in screen coordinates, and this takes them into the view's. It
// has to equal what the screen subtracts from its height for viewHeight, or a lowered keyboard no
// longer lands the bar on closedY().
constexpr double kBarsHeight = 64;
constexpr int kMaxInputLines = 4;
constexpr double kInputInsets = 8;  // top 5 and bottom 3

// The highlighted picture is found by name: "voice_icon" is paired with "voice_icon_on", so a new
// icon needs both images.
std::shared_ptr<platform::UIButton> iconButton(platform::CGRect frame, const char* image, const char* label) {
    auto button = std::make_shared<platform::UIButton>();
    button->setFrame(frame);
    button->setImage(platform::UIImage::imageNamed(image));
    button->setImage(platform::UIImage::imageNamed(std::string(image) + "_on"), platform::UIControlState::Highlighted);
    button->setAccessibilityLabel(label);
    return button;
}

void setImages(platform::UIButton& button, const std::string& image, const char* label) {
    button.setImage(platform::UIImage::imageNamed(image));
    button.setImage(platform::UIImage::imageNamed(image + "_on"), platform::UIControlState::Highlighted);
    button.setAccessibilityLabel(label);
}

}  // namespace

// The growing text input's delegate, a small forwarder to the toolbar.
class ChatToolbar::TextInputDelegate : public platform::UITextViewDelegate {
public:
    explicit TextInputDelegate(const std::shared_ptr<ChatToolbar>& toolbar) : toolbar_(toolbar) {}

    bool textViewShouldChangeText(platform::UITextView&, std::size_t, std::size_t,
                                  const std::string& replacement) override {
        auto toolbar = toolbar_.lock();
        // With the toolbar gone the edit is allowed, since nothing is left to handle it.
        return !toolbar || toolbar->inputShouldChangeText(replacement);
    }
    void textViewDidChange(platform::UITextView& textView) override {
        if (auto toolbar = toolbar_.lock()) toolbar->inputTextChanged(textView);
    }
    void textViewDidBeginEditing(platform::UITextView&) override {
        if (auto toolbar = toolbar_.lock()) toolbar->inputDidBeginEditing();
    }
    void textViewDidEndEditing(platform::UITextView&) override {
        if (auto toolbar = toolbar_.lock()) toolbar->inputDidEndEditing();
    }

private:
    // Weak because the toolbar owns this delegate; a strong pointer back would keep both alive.
    std::weak_ptr<ChatToolbar> toolbar_;
};

// The base constructor is protected, so the plain toolbar is made with new where the reminder one
// can use make_shared. inputEditable_ is set here because build() reads it when it creates the
// text view.
std::shared_ptr<ChatToolbar> ChatToolbar::make(const ChatMode& mode, std::function<void()> sendReminder) {
    if (mode.isReminder()) return std::make_shared<ReminderToolbar>(mode.remindMsg, std::move(sendReminder));
    std::shared_ptr<ChatToolbar> toolbar(new ChatToolbar(mode.remindMsg));
    toolbar->inputEditable_ = !mode.is(ChatMode::kMsgHJ);
    return toolbar;
}

ChatToolbar::ChatToolbar(std::string remindMsg) : remindMsg_(std::move(remindMsg)) { VELTRONA_ASSERT_MAIN_THREAD(); }

ChatToolbar::~ChatToolbar() { platform::NSNotificationCenter::defaultCenter().removeObserver(this); }

// The toolbar and the view must both already be owned by a shared_ptr, as weak pointers to them
// are taken here. The button actions hold the toolbar weakly, since the toolbar owns the buttons.
void ChatToolbar::build(platform::UIView& view, double viewHeight, Parts parts) {
    parts_ = std::move(parts);
    viewHeight_ = viewHeight;
    view_ = std::static_pointer_cast<platform::UIView>(view.shared_from_this());
    std::weak_ptr<ChatToolbar> weak = weak_from_this();
    auto list = parts_.list.lock();
    const double width = view.frame().width();
    // The bar starts where the table ends, so the list's own frame decides the first position;
    // without a list it starts at 0.
    containerView_ = std::make_shared<platform::UIView>(
        platform::CGRect{0, list ? list->tableView()->frame().maxY() : 0, width, kContainerHeight});
    containerView_->setBackgroundColor(chat::grey(0.98));
    view.addSubview(containerView_);

    // The tag is the display state the button asks for, the same number toolbarDisplay_ holds.
    auto toggle = [weak](int tag) {
        return [weak, tag] {
            if (auto toolbar = weak.lock()) toolbar->switchToolbarDisplay(tag);
        };
    };
    switchVoiceBtn_ = iconButton({5, 5, 31, 31}, "voice_icon", "语音");
    switchVoiceBtn_->setTag(3);
    switchVoiceBtn_->addTarget(platform::UIControlEvents::TouchUpInside, toggle(3));
    containerView_->addSubview(switchVoiceBtn_);
    moreBtn_ = iconButton({width - 36, 5, 31, 31}, "add_icon", "更多");
    moreBtn_->setTag(2);
    moreBtn_->addTarget(platform::UIControlEvents::TouchUpInside, toggle(2));
    containerView_->addSubview(moreBtn_);
    emojiBtn_ = iconButton({moreBtn_->frame().minX() - 36, 5, 31, 31}, "facial_expression_icon", "表情");
    emojiBtn_->setTag(1);
    emojiBtn_->addTarget(platform::UIControlEvents::TouchUpInside, toggle(1));
    containerView_->addSubview(emojiBtn_);
    addModeButtons(*containerView_, *moreBtn_);

    // The row is laid out from the right edge inwards. With a width of 320 the more button starts
    // at 284, the emoji button at 248, and the input gets 248 - 41 - 5 = 202, ending 5 before the
    // emoji button.
    const double inputWidth = emojiBtn_->frame().minX() - 41 - 5;
    inputView_ = std::make_shared<platform::UIView>(platform::CGRect{41, 0, inputWidth, kRowHeight});
    containerView_->addSubview(inputView_);
    inputTextView_ = std::make_shared<platform::UITextView>(platform::CGRect{0, 7, inputWidth, 25});
    inputTextView_->setBackgroundColor(chat::grey(0.98));
    inputTextView_->setFont(platform::UIFont::systemFontOfSize(14));
    textInputDelegate_ = std::make_shared<TextInputDelegate>(shared_from_this());
    inputTextView_->setTextViewDelegate(textInputDelegate_);
    inputTextView_->setEditable(inputEditable_);
    // The list is the screen's one view that a tap on the status bar scrolls.
    inputTextView_->setScrollsToTop(false);
    inputView_->addSubview(inputTextView_);
    inputMaskImage_ = chat::imageViewWithFrame(platform::CGRect{0, 5, inputWidth, 31});
    // The frame picture lies over the text view and would otherwise catch the taps meant for it.
    inputMaskImage_->setUserInteractionEnabled(false);
    // The frame grows with the input's lines.
    inputMaskImage_->setAutoresizingMask(platform::UIViewAutoresizing::FlexibleWidthAndHeight);
    setInputFrameImage("input_box");
    inputView_->addSubview(inputMaskImage_);
    if (remindMsg_.empty()) inputTextView_->setPlaceholder("添加文本");

    // Takes the same place as the input and stays hidden until state 3 swaps the two.
    recordBtn_ = std::make_shared<platform::UIButton>();
    recordBtn_->setFrame({41, 5, inputWidth, 31});
    recordBtn_->setBackgroundImage(platform::UIImage::imageNamed("voice_record"));
    recordBtn_->setTitle("按住 说话");
    recordBtn_->setTitleColor(platform::UIColor::darkGrayColor());
    recordBtn_->setHidden(true);
    if (auto recorder = parts_.recorder.lock()) recorder->attachButton(*recordBtn_);
    containerView_->addSubview(recordBtn_);
    oldInputHeight_ = kContainerHeight;
}

// Called at each appearance of the screen, but the flag lets it work only once. A reminder raises
// the keyboard here, by which time observeKeyboard() has run, so the bar follows it up; the start
// of editing then fills in the reminder's text.
void ChatToolbar::attachEmojiKeyboard(platform::UIView& view) {
    if (emojiAttached_) return;
    emojiAttached_ = true;
    emojiView_ = CustomEmojiView::shardInstance();
    emojiView_->setDelegate(std::static_pointer_cast<CustomEmojiViewDelegate>(shared_from_this()));
    emojiView_->setFrame({0, view.frame().height(), view.frame().width(), CustomEmojiView::kHeight});
    if (!emojiView_->superview()) view.addSubview(emojiView_);
    if (!remindMsg_.empty()) inputTextView_->becomeFirstResponder();
}

void ChatToolbar::observeKeyboard() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Drops the earlier registration first, so repeated appearances leave one observer and a
    // keyboard change is handled once.
    center.removeObserver(keyboardObserver_);
    std::weak_ptr<ChatToolbar> weak = weak_from_this();
    keyboardObserver_ = center.addObserver(this, platform::UIKeyboardWillChangeFrameNotification,
                                           [weak](const platform::NSNotification& notification) {
                                               if (auto toolbar = weak.lock()) toolbar->keyboardWillChangeFrame(notification);
                                           });
}

void ChatToolbar::stopObservingKeyboard() { platform::NSNotificationCenter::defaultCenter().removeObserver(keyboardObserver_); }

void ChatToolbar::setInputFrameImage(const std::string& imageName) {
    if (inputMaskImage_) inputMaskImage_->setImage(platform::UIImage::imageNamed(imageName));
}

// Subtracts only what the container has beyond the panel. With viewHeight_ 603, a container of 203
// gives 560, and one grown to 220 by a second line gives 543.
double ChatToolbar::closedY() const { return viewHeight_ - containerView_->frame().height() + kPanelHeight; }

double ChatToolbar::viewBottom() const {
    auto view = view_.lock();
    return view ? view->frame().height() : 0;
}

// No delay moves the view at once; a positive delay animates it over 0.25 seconds after waiting.
// Does nothing until attachEmojiKeyboard() has run.
void ChatToolbar::moveEmojiView(double y, double delay) {
    if (!emojiView_) return;
    auto emoji = emojiView_;
    auto move = [emoji, y] {
        auto frame = emoji->frame();
        frame.origin.y = y;
        emoji->setFrame(frame);
    };
    if (delay <= 0)
        move();
    else
        platform::UIView::animateWithDuration(0.25, delay, move);
}

void ChatToolbar::switchToolbarDisplay(int tag) {
    auto frame = containerView_->frame();
    // Leaving the voice state gives the container back the height it had with the typed text. This
    // must come before y is worked out below, which uses frame.height().
    if (toolbarDisplay_ == 3) {
        frame.size.height = oldInputHeight_;
        containerView_->setFrame(frame);
        inputView_->setHidden(false);
        recordBtn_->setHidden(true);
    }
    if (toolbarDisplay_ == 1) moveEmojiView(viewBottom(), 0);
    // A second tap on the active button returns to typing. No y is needed, because raising the
    // keyboard moves the bar through keyboardWillChangeFrame().
    if (tag == toolbarDisplay_) {
        toolbarDisplay_ = 0;
        inputTextView_->becomeFirstResponder();
    } else {
        double y = 0;
        if (tag == 2) {
            // The whole container becomes visible, row and panel. With viewHeight_ 603 and a
            // height of 203, y is 400.
            y = viewHeight_ - frame.height();
        } else if (tag == 1) {
            moveEmojiView(viewHeight_ - CustomEmojiView::kHeight, 0.1);
            y = viewHeight_ - frame.height() - kEmojiOffset;
        } else {
            // The talk button needs a single row, so a container grown to 220, say, is remembered
            // and cut to 203 until the state is left.
            oldInputHeight_ = frame.height();
            frame.size.height = kContainerHeight;
            containerView_->setFrame(frame);
            inputView_->setHidden(true);
            recordBtn_->setHidden(false);
            y = viewHeight_ - kRowHeight;
        }
        // Stored before the keyboard is dropped, because keyboardWillChangeFrame() reads it to
        // choose where the bar stops. With the keyboard up, the y worked out above is not used.
        toolbarDisplay_ = tag;
        if (isDisplayKeyborad_)
            inputTextView_->resignFirstResponder();
        else
            toolbarDisplayChangedToFrameY(y, 0.25);
    }
    setToolbarButtonImages();
}

void ChatToolbar::setToolbarButtonImages() {
    if (toolbarDisplay_ == 3) {
        setImages(*switchVoiceBtn_, "keyboard_icon", "键盘");
        setImages(*emojiBtn_, "facial_expression_icon", "表情");
    } else if (toolbarDisplay_ == 1) {
        setImages(*switchVoiceBtn_, "voice_icon", "语音");
        setImages(*emojiBtn_, "keyboard_icon", "键盘");
    } else {
        setImages(*switchVoiceBtn_, "voice_icon", "语音");
        setImages(*emojiBtn_, "facial_expression_icon", "表情");
    }
}

// The y is the container's new top in the view's coordinates; the table is stretched or shrunk to
// end exactly there.
void ChatToolbar::toolbarDisplayChangedToFrameY(double y, double duration) {
    if (toolbarDisplay_ == 0) {
        setImages(*emojiBtn_, "facial_expression_icon", "表情");
        moveEmojiView(viewBottom(), 0);
    }
    // Covers a close that leaves toolbarDisplay_ at 1, as closeForTouchedList() does. The
    // comparison is exact, which works because the input's height is rounded to whole points.
    if (y == closedY()) moveEmojiView(viewBottom(), 0);
    // The platform draws no keyboard: the panel behind it would show.
    if (morePanel_) morePanel_->setHidden(isDisplayKeyborad_);
    auto container = containerView_;
    auto list = parts_.list.lock();
    auto table = list ? list->tableView() : nullptr;
    platform::UIView::animateWithDuration(duration, 0, [container, table, y] {
        auto frame = container->frame();
        frame.origin.y = y;
        container->setFrame(frame);
        if (!table) return;
        auto tableFrame = table->frame();
        tableFrame.size.height = y - tableFrame.minY();
        table->setFrame(tableFrame);
    });
    // The skip holds for one move only; the next one scrolls to the bottom again.
    if (!followBottom_) {
        followBottom_ = true;
        return;
    }
    std::weak_ptr<ChatMessageList> weakList = parts_.list;
    // Waits for the animation to end, so the scroll uses the table's final height. The list is
    // held weakly, as it may be gone by then.
    platform::MainLoop::shared().postAfter(duration, [weakList] {
        if (auto list = weakList.lock(); list && !list->messageArray().empty()) list->scrollViewToBottom(true);
    });
}

void ChatToolbar::keyboardWillChangeFrame(const platform::NSNotification& notification) {
    auto end = notification.value<platform::CGRect>(platform::UIKeyboardFrameEndUserInfoKey);
    auto begin = notification.value<platform::CGRect>(platform::UIKeyboardFrameBeginUserInfoKey);
    auto duration = notification.value<double>(platform::UIKeyboardAnimationDurationUserInfoKey);
    if (!end || !begin || !containerView_) return;
    const double endY = end->minY();
    const double height = containerView_->frame().height();
    const double screenHeight = platform::UIScreen::mainScreen().bounds().height();
    // Puts the row's bottom on the keyboard's top. On a 667 high screen with the keyboard's top at
    // 409 and a container of 203, y is 366, less 64 is 302; the row then ends at 345, which is 409
    // in screen terms.
    double y = endY - height + kPanelHeight;
    // A start at the screen's bottom edge means the keyboard is rising, and typing replaces
    // whatever panel was open. A change of height while it is up matches neither branch and only
    // moves the bar.
    if (begin->minY() == screenHeight) {
        toolbarDisplay_ = 0;
        isDisplayKeyborad_ = true;
    } else if (endY == screenHeight) {
        isDisplayKeyborad_ = false;
        // The keyboard went down to make room for a panel, so the bar stops above that panel
        // instead of closing. In states 0 and 3 the first y stands, which equals closedY().
        if (toolbarDisplay_ == 2) {
            y = endY - height;
        } else if (toolbarDisplay_ == 1) {
            moveEmojiView(viewHeight_ - CustomEmojiView::kHeight, 0.1);
            y = endY - height - kEmojiOffset;
        }
    }
    toolbarDisplayChangedToFrameY(y - kBarsHeight, duration ? *duration : platform::UIKeyboard::animationDuration);
}

// With the keyboard up, resigning is enough: the state is already 0, so the notification closes
// the bar. Otherwise no notification comes and the bar is moved here.
void ChatToolbar::endOperation() {
    if (toolbarDisplay_ == 3) return;
    toolbarDisplay_ = 0;
    if (isDisplayKeyborad_)
        inputTextView_->resignFirstResponder();
    else
        toolbarDisplayChangedToFrameY(closedY(), 0.25);
}

void ChatToolbar::closeForTouchedList() {
    // Set before either path, since the move that follows uses it up and would otherwise pull the
    // list away from the reader's place.
    followBottom_ = false;
    if (isDisplayKeyborad_)
        inputTextView_->resignFirstResponder();
    else if (containerView_)
        toolbarDisplayChangedToFrameY(closedY(), 0.25);
}

bool ChatToolbar::sendTypedText() {
    auto sender = parts_.sender.lock();
    return sender && sender->sendText(inputTextView_->text());
}

// The return key arrives as a lone newline and sends; returning false keeps it out of the text.
// Longer replacements that contain newlines pass through.
bool ChatToolbar::inputShouldChangeText(const std::string& replacement) {
    if (replacement != "\n") return true;
    sendTypedText();
    inputTextView_->setText(" ");
    inputTextChanged(*inputTextView_);
    return false;
}

// The text input grows with its text from one line to four.
void ChatToolbar::inputTextChanged(platform::UITextView& textView) {
    const auto font = textView.font();
    const double width = textView.frame().width() - 10;
    const auto lines =
        platform::TextMeasure::wrapLines(textView.text(), width, *font, platform::NSLineBreakMode::ByCharWrapping);
    // Empty text still counts as one line, and beyond four the height stays put. With a line
    // height of 17, say, the height runs from 25 for one line to 76 for four.
    const int count = std::clamp(static_cast<int>(lines.size()), 1, kMaxInputLines);
    const double height = std::round(count * font->lineHeight() + kInputInsets);
    if (height != textView.frame().height()) inputHeightChanged(height);
}

void ChatToolbar::inputHeightChanged(double height) {
    // Negative when the input grows. From 25 to 42 it is -17: the container's top goes up by 17,
    // its height gains 17 and the table loses 17, so the container's bottom edge does not move.
    const double delta = inputTextView_->frame().height() - height;
    auto frame = inputTextView_->frame();
    frame.size.height = height;
    inputTextView_->setFrame(frame);
    auto inputFrame = inputView_->frame();
    inputFrame.size.height -= delta;
    inputView_->setFrame(inputFrame);
    auto container = containerView_->frame();
    container.origin.y += delta;
    container.size.height -= delta;
    containerView_->setFrame(container);
    auto list = parts_.list.lock();
    if (!list) return;
    auto table = list->tableView()->frame();
    table.size.height += delta;
    list->tableView()->setFrame(table);
    std::weak_ptr<ChatMessageList> weakList = list;
    platform::MainLoop::shared().postAfter(0.1, [weakList] {
        auto list = weakList.lock();
        if (!list || list->messageArray().empty()) return;
        list->tableView()->scrollToRowAtIndexPath({0, static_cast<int>(list->messageArray().size()) - 1},
                                                  platform::UITableViewScrollPosition::Bottom, true);
    });
}

void ChatToolbar::inputDidBeginEditing() {
    // The menu is shared by the whole app, so custom items set elsewhere would also show in the
    // input's edit menu.
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    setInputFrameImage("input_box_on");
    didBeginEditing();
}

void ChatToolbar::inputDidEndEditing() {
    setInputFrameImage("input_box");
    didEndEditing();
}

void ChatToolbar::emojiBtnInput(int index) {
    // The expression goes to the end of the text, wherever the cursor stands. The height is then
    // fitted by an explicit call.
    inputTextView_->setText(inputTextView_->text() + CommonTools::getExpressionStrById(index));
    inputTextChanged(*inputTextView_);
}

void ChatToolbar::backspaceText() {
    const auto& text = inputTextView_->text();
    if (text.empty()) return;
    // Cuts by code point, since dropping the last byte could split a UTF-8 character. A symbol
    // made of several code points loses only its last one. The empty check above keeps size() - 1
    // from wrapping round.
    const auto points = platform::TextMeasure::codePoints(text);
    inputTextView_->setText(platform::TextMeasure::utf8(points, 0, points.size() - 1));
    inputTextChanged(*inputTextView_);
}

// The text sent stays in the input: another tap sends it again.
void ChatToolbar::emojiSendBtn() { sendTypedText(); }

ReminderToolbar::ReminderToolbar(std::string remindMsg, std::function<void()> sendReminder)
    : ChatToolbar(std::move(remindMsg)), sendReminder_(std::move(sendReminder)) {}

void ReminderToolbar::addModeButtons(platform::UIView& container, const platform::UIButton& moreButton) {
    sendBtn_ = std::make_shared<platform::UIButton>();
    // Covers the emoji and more buttons exactly: it starts at the emoji button's left edge, 36
    // before the more button, and 36 + 31 = 67 reaches the latter's right edge. Being added after
    // them, it also takes their taps.
    sendBtn_->setFrame({moreButton.frame().minX() - 36, 5, 67, 31});
    sendBtn_->setBackgroundColor(platform::UIColor::colorWithHexString("#2ac4fb"));
    sendBtn_->layer().cornerRadius = 3;
    sendBtn_->setTitle("发送");
    sendBtn_->setTitleColor(platform::UIColor::whiteColor());
    sendBtn_->addTarget(platform::UIControlEvents::TouchUpInside, [send = sendReminder_] {
        if (send) send();
    });
    container.addSubview(sendBtn_);
}

// Puts the reminder back each time editing starts, so changes typed earlier are not kept. Once
// reminderSent() has cleared it, editing starts empty.
void ReminderToolbar::didBeginEditing() {
    inputTextView()->setText(remindMsg_);
    inputTextChanged(*inputTextView());
}

void ReminderToolbar::didEndEditing() {
    inputTextView()->setText("");
    inputTextChanged(*inputTextView());
}

// If the input was being edited, giving up the keyboard also runs didEndEditing(), which fits the
// height to the emptied text.
void ReminderToolbar::reminderSent() {
    inputTextView()->setText("");
    inputTextView()->resignFirstResponder();
    remindMsg_.clear();
    if (sendBtn_) sendBtn_->setHidden(true);
}
