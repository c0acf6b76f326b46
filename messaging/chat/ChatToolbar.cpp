// The conversation screen's input toolbar: its layout, its four display
// states (text, emoji keyboard, more panel, voice) and how it follows the
// system keyboard; the growing text input; the emoji keyboard's keys; and
// voice-note recording with its level overlay.

#include "messaging/chat/ChatViewController.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/CommonTools.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatSupport.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kRowHeight = 43;
constexpr double kContainerHeight = 203;
constexpr double kPanelHeight = 160;
constexpr double kEmojiOffset = 126;
constexpr double kBarsHeight = 64;
constexpr int kMaxInputLines = 4;
constexpr double kInputInsets = 8;  // top 5 and bottom 3

// Numbers the voice-note files of the process: 1 to 1000, then 1 again.
int voiceFileCounter = 0;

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

// The growing text input's delegate: the screen itself is the table's
// scroll delegate already, so the text view gets this small forwarder.
class ChatViewController::TextInputDelegate : public platform::UITextViewDelegate {
public:
    explicit TextInputDelegate(const std::shared_ptr<ChatViewController>& screen) : screen_(screen) {}

    bool textViewShouldChangeText(platform::UITextView&, std::size_t, std::size_t,
                                  const std::string& replacement) override {
        auto screen = screen_.lock();
        return !screen || screen->inputShouldChangeText(replacement);
    }
    void textViewDidChange(platform::UITextView& textView) override {
        if (auto screen = screen_.lock()) screen->inputTextChanged(textView);
    }
    void textViewDidBeginEditing(platform::UITextView&) override {
        if (auto screen = screen_.lock()) screen->inputDidBeginEditing();
    }
    void textViewDidEndEditing(platform::UITextView&) override {
        if (auto screen = screen_.lock()) screen->inputDidEndEditing();
    }

private:
    std::weak_ptr<ChatViewController> screen_;
};

void ChatViewController::createToolBarView() {
    std::weak_ptr<ChatViewController> weak = self();
    const auto tableFrame = tableView_->frame();
    const double width = view()->frame().width();
    containerView_ =
        std::make_shared<platform::UIView>(platform::CGRect{0, tableFrame.maxY(), width, kContainerHeight});
    containerView_->setBackgroundColor(chat::grey(0.98));
    view()->addSubview(containerView_);

    auto toggle = [weak](int tag) {
        return [weak, tag] {
            if (auto screen = weak.lock()) screen->switchToolbarDisplay(tag);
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
    if (isReminderMode()) {
        sendBtn_ = std::make_shared<platform::UIButton>();
        sendBtn_->setFrame({moreBtn_->frame().minX() - 36, 5, 67, 31});
        sendBtn_->setBackgroundColor(platform::UIColor::colorWithHexString("#2ac4fb"));
        sendBtn_->layer().cornerRadius = 3;
        sendBtn_->setTitle("发送");
        sendBtn_->setTitleColor(platform::UIColor::whiteColor());
        sendBtn_->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
            if (auto screen = weak.lock()) screen->sendMsgAction();
        });
        containerView_->addSubview(sendBtn_);
    }

    const double inputWidth = emojiBtn_->frame().minX() - 41 - 5;
    inputView_ = std::make_shared<platform::UIView>(platform::CGRect{41, 0, inputWidth, kRowHeight});
    containerView_->addSubview(inputView_);
    inputTextView_ = std::make_shared<platform::UITextView>(platform::CGRect{0, 7, inputWidth, 25});
    inputTextView_->setBackgroundColor(chat::grey(0.98));
    inputTextView_->setFont(platform::UIFont::systemFontOfSize(14));
    textInputDelegate_ = std::make_shared<TextInputDelegate>(self());
    inputTextView_->setTextViewDelegate(textInputDelegate_);
    inputView_->addSubview(inputTextView_);
    inputMaskImage_ = chat::imageViewWithFrame(platform::CGRect{0, 5, inputWidth, 31});
    inputMaskImage_->setUserInteractionEnabled(false);
    setInputFrameImage("input_box");
    inputView_->addSubview(inputMaskImage_);
    if (remindMsg_.empty()) inputTextView_->setPlaceholder("添加文本");

    recordBtn_ = std::make_shared<platform::UIButton>();
    recordBtn_->setFrame({41, 5, inputWidth, 31});
    recordBtn_->setBackgroundImage(platform::UIImage::imageNamed("voice_record"));
    recordBtn_->setTitle("按住 说话");
    recordBtn_->setTitleColor(platform::UIColor::darkGrayColor());
    recordBtn_->setHidden(true);
    auto on = [&](platform::UIControlEvents event, void (ChatViewController::*action)()) {
        recordBtn_->addTarget(event, [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        });
    };
    on(platform::UIControlEvents::TouchDown, &ChatViewController::recordButtonTouchDown);
    on(platform::UIControlEvents::TouchUpOutside, &ChatViewController::recordButtonTouchUpOutside);
    on(platform::UIControlEvents::TouchUpInside, &ChatViewController::recordButtonTouchUpInside);
    on(platform::UIControlEvents::TouchDragOutside, &ChatViewController::recordDragOutside);
    on(platform::UIControlEvents::TouchDragInside, &ChatViewController::recordDragInside);
    containerView_->addSubview(recordBtn_);

    oldInputHeight_ = kContainerHeight;
    createMoreView();
}

void ChatViewController::setInputFrameImage(const std::string& imageName) {
    if (inputMaskImage_) inputMaskImage_->setImage(platform::UIImage::imageNamed(imageName));
}

double ChatViewController::closedY() const { return viewHeight_ - containerView_->frame().height() + kPanelHeight; }

void ChatViewController::moveEmojiView(double y, double delay) {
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

void ChatViewController::switchToolbarDisplay(int tag) {
    auto frame = containerView_->frame();
    if (toolbarDisplay_ == 3) {
        frame.size.height = oldInputHeight_;
        containerView_->setFrame(frame);
        inputView_->setHidden(false);
        recordBtn_->setHidden(true);
    }
    if (toolbarDisplay_ == 1) moveEmojiView(view()->frame().height(), 0);
    if (tag == toolbarDisplay_) {
        toolbarDisplay_ = 0;
        inputTextView_->becomeFirstResponder();
    } else {
        double y = 0;
        if (tag == 2) {
            y = viewHeight_ - frame.height();
        } else if (tag == 1) {
            moveEmojiView(viewHeight_ - CustomEmojiView::kHeight, 0.1);
            y = viewHeight_ - frame.height() - kEmojiOffset;
        } else {
            oldInputHeight_ = frame.height();
            frame.size.height = kContainerHeight;
            containerView_->setFrame(frame);
            inputView_->setHidden(true);
            recordBtn_->setHidden(false);
            y = viewHeight_ - kRowHeight;
        }
        toolbarDisplay_ = tag;
        if (isDisplayKeyborad_)
            inputTextView_->resignFirstResponder();
        else
            toolbarDisplayChangedToFrameY(y, 0.25);
    }
    setToolbarButtonImages();
}

void ChatViewController::setToolbarButtonImages() {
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

void ChatViewController::toolbarDisplayChangedToFrameY(double y, double duration) {
    const double viewBottom = view()->frame().height();
    if (toolbarDisplay_ == 0) {
        setImages(*emojiBtn_, "facial_expression_icon", "表情");
        moveEmojiView(viewBottom, 0);
    }
    if (y == closedY()) moveEmojiView(viewBottom, 0);
    auto container = containerView_;
    auto table = tableView_;
    platform::UIView::animateWithDuration(duration, 0, [container, table, y] {
        auto frame = container->frame();
        frame.origin.y = y;
        container->setFrame(frame);
        auto tableFrame = table->frame();
        tableFrame.size.height = y - tableFrame.minY();
        table->setFrame(tableFrame);
    });
    if (!isScrollToButtom_) {
        isScrollToButtom_ = true;
        return;
    }
    std::weak_ptr<ChatViewController> weak = self();
    platform::MainLoop::shared().postAfter(duration, [weak] {
        if (auto screen = weak.lock(); screen && !screen->messageArray_.empty()) screen->scrollViewToBottom(true);
    });
}

void ChatViewController::keyboardWillChangeFrame(const platform::NSNotification& notification) {
    auto end = notification.value<platform::CGRect>(platform::UIKeyboardFrameEndUserInfoKey);
    auto begin = notification.value<platform::CGRect>(platform::UIKeyboardFrameBeginUserInfoKey);
    auto duration = notification.value<double>(platform::UIKeyboardAnimationDurationUserInfoKey);
    if (!end || !begin || !containerView_) return;
    const double endY = end->minY();
    const double height = containerView_->frame().height();
    const double screenHeight = platform::UIScreen::mainScreen().bounds().height();
    double y = endY - height + kPanelHeight;
    if (begin->minY() == screenHeight) {
        toolbarDisplay_ = 0;
        isDisplayKeyborad_ = true;
    } else if (endY == screenHeight) {
        isDisplayKeyborad_ = false;
        if (toolbarDisplay_ == 2) {
            y = endY - height;
        } else if (toolbarDisplay_ == 1) {
            moveEmojiView(viewHeight_ - CustomEmojiView::kHeight, 0.1);
            y = endY - height - kEmojiOffset;
        }
    }
    toolbarDisplayChangedToFrameY(y - kBarsHeight, duration ? *duration : platform::UIKeyboard::animationDuration);
}

bool ChatViewController::inputShouldChangeText(const std::string& replacement) {
    if (replacement != "\n") return true;
    sendTextMessage();
    inputTextView_->setText(" ");
    inputTextChanged(*inputTextView_);
    return false;
}

// The text input grows with its text from one line to four.
void ChatViewController::inputTextChanged(platform::UITextView& textView) {
    const auto font = textView.font();
    const double width = textView.frame().width() - 10;
    const auto lines =
        platform::TextMeasure::wrapLines(textView.text(), width, *font, platform::NSLineBreakMode::ByCharWrapping);
    const int count = std::clamp(static_cast<int>(lines.size()), 1, kMaxInputLines);
    const double height = std::round(count * font->lineHeight() + kInputInsets);
    if (height != textView.frame().height()) inputHeightChanged(height);
}

void ChatViewController::inputHeightChanged(double height) {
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
    auto table = tableView_->frame();
    table.size.height += delta;
    tableView_->setFrame(table);
    std::weak_ptr<ChatViewController> weak = self();
    platform::MainLoop::shared().postAfter(0.1, [weak] {
        auto screen = weak.lock();
        if (!screen || screen->messageArray_.empty()) return;
        screen->tableView_->scrollToRowAtIndexPath({0, static_cast<int>(screen->messageArray_.size()) - 1},
                                                   platform::UITableViewScrollPosition::Bottom, true);
    });
}

void ChatViewController::inputDidBeginEditing() {
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    setInputFrameImage("input_box_on");
    if (isReminderMode()) {
        inputTextView_->setText(remindMsg_);
        inputTextChanged(*inputTextView_);
    }
}

void ChatViewController::inputDidEndEditing() {
    setInputFrameImage("input_box");
    if (isReminderMode()) {
        inputTextView_->setText("");
        inputTextChanged(*inputTextView_);
    }
}

void ChatViewController::emojiBtnInput(int index) {
    inputTextView_->setText(inputTextView_->text() + CommonTools::getExpressionStrById(index));
    inputTextChanged(*inputTextView_);
}

void ChatViewController::backspaceText() {
    const auto& text = inputTextView_->text();
    if (text.empty()) return;
    const auto points = platform::TextMeasure::codePoints(text);
    inputTextView_->setText(platform::TextMeasure::utf8(points, 0, points.size() - 1));
    inputTextChanged(*inputTextView_);
}

void ChatViewController::emojiSendBtn() { sendTextMessage(); }

void ChatViewController::recordButtonTouchDown() {
    if (playVoiceMessage_) {
        stopPlaybackWithoutReload();
        tableView_->reloadData();
    }
    if (voiceFileCounter >= 1000) voiceFileCounter = 0;
    ++voiceFileCounter;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", voiceFileCounter);
    const std::string name =
        "tmp" + platform::NSDateFormatter("yyyyMMddHHmmss").stringFromDate(platform::NSDate::date()) + number + ".amr";
    auto body = std::make_shared<RVVoiceMessageBody>((platform::Paths::cachesDirectory() / name).string(), name);
    platform::AVAudioSession::sharedInstance().setCategory(platform::AVAudioSessionCategoryPlayAndRecord);
    std::weak_ptr<ChatViewController> weak = self();
    if (auto device = RVDevice::sharedInstance(); device && device->messageManager())
        device->messageManager()->startVoiceRecording(
            body, [weak](const RVError& error, const std::shared_ptr<RVVoiceMessageBody>& recorded) {
                auto screen = weak.lock();
                if (!screen) return;
                screen->showRecordOverlay(false);
                // The library ended the note at its time limit: it goes as it is.
                if (error.errorCode == 170006 && recorded) screen->sendMediaMessage(recorded);
            });
    recordInfoLabel_->setText("手指上划,取消发送");
    showRecordOverlay(true);
}

// In front of everything while recording; behind the list, and hidden, otherwise.
void ChatViewController::showRecordOverlay(bool show) {
    if (show)
        view()->bringSubviewToFront(amplitudeImageView_);
    else
        view()->sendSubviewToBack(amplitudeImageView_);
    amplitudeImageView_->setHidden(!show);
}

void ChatViewController::recordDragOutside() { recordInfoLabel_->setText("松开手指,取消发送"); }

void ChatViewController::recordDragInside() { recordInfoLabel_->setText("手指上划,取消发送"); }

void ChatViewController::recordButtonTouchUpOutside() {
    std::weak_ptr<ChatViewController> weak = self();
    if (auto device = RVDevice::sharedInstance(); device && device->messageManager())
        device->messageManager()->stopVoiceRecording(
            [weak](const RVError&, const std::shared_ptr<RVVoiceMessageBody>&) {
                if (auto screen = weak.lock()) screen->showRecordOverlay(false);
            });
}

void ChatViewController::recordButtonTouchUpInside() {
    std::weak_ptr<ChatViewController> weak = self();
    if (auto device = RVDevice::sharedInstance(); device && device->messageManager())
        device->messageManager()->stopVoiceRecording(
            [weak](const RVError& error, const std::shared_ptr<RVVoiceMessageBody>& recorded) {
                auto screen = weak.lock();
                if (!screen) return;
                screen->showRecordOverlay(false);
                if (error.errorCode == 200 && recorded)
                    screen->sendMediaMessage(recorded);
                else if (error.errorCode == 170008)
                    chat::showTextHUD(screen->view(), "录音时间过短", 2);
            });
}

void ChatViewController::recordingAmplitude(const platform::NSNotification& notification) {
    auto level = notification.objectAs<double>();
    if (!level || !amplitudeImageView_) return;
    static constexpr double kBands[] = {0.14, 0.28, 0.42, 0.57, 0.71, 0.85};
    int picture = 7;
    for (double band : kBands)
        if (*level >= band) --picture;
    amplitudeImageView_->setImage(platform::UIImage::imageNamed("press_speak_icon_0" + std::to_string(picture)));
    amplitudeImageView_->setAccessibilityLabel("音量 " + std::to_string(8 - picture));
}
