/*
 * Shows the profile kept in DemoGlobalClass as a form and saves it through the device.
 * viewDidLoad() fills the controls, saveBtnClicked() checks and sends them, and on a 200 its
 * completion writes the profile back to DemoGlobalClass and leaves the screen. The birthday is
 * picked, not typed: its field's delegate callbacks put a date picker in the key window.
 * datepicker_ is set just while that picker is in use, and the methods that close it clear the
 * pointer, so closing twice does nothing more.
 */
#include "messaging/console/PersonInfoViewController.h"

#include "app/screens/IMDeviceForUser.h"
#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/console/ConsoleText.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

#include <chrono>

using namespace platform;

namespace {

constexpr double kPickerDuration = 0.25;
constexpr double kMessageSeconds = 2;
constexpr const char* kSavingText = "请稍等...";

std::shared_ptr<UILabel> smallLabel(CGRect frame, const std::string& text, double size = 14) {
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setText(text);
    return label;
}

void warn(const std::string& message) { std::make_shared<UIAlertView>("警告", message, nullptr, "确定")->show(); }

}  // namespace

std::string PersonInfoViewController::getDateStr(UIDatePicker::Date date) {
    const double seconds = std::chrono::duration<double>(date.time_since_epoch()).count();
    return NSDateFormatter("yyyy-MM-dd").stringFromDate(NSDate::dateWithTimeIntervalSince1970(seconds));
}

void PersonInfoViewController::viewDidLoad() {
    navigationItem().title = "个人信息";
    view()->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<PersonInfoViewController> weak = selfAs<PersonInfoViewController>();
    if (isDisplayBack) {
        navigationItem().setLeftBarButtonItem(
            UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Plain, [weak] {
                if (auto self = weak.lock()) self->returnClicked();
            }));
    }
    auto save = UIBarButtonItem::withTitle("保存", UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->saveBtnClicked();
    });
    save->tintColor = UIColor::whiteColor();
    navigationItem().setRightBarButtonItem(save);

    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    view()->addSubview(smallLabel(CGRectMake(30, 74, 35, 30), "昵称:"));
    nickNameField_ = std::make_shared<UITextField>(CGRectMake(70, 74, 210, 30));
    nickNameField_->setBorderStyle(UITextBorderStyle::RoundedRect);
    nickNameField_->setPlaceholder("请输入昵称");
    nickNameField_->setText(global.nickName());
    view()->addSubview(nickNameField_);

    view()->addSubview(smallLabel(CGRectMake(30, 115, 35, 20), "性别:"));
    // Both choices come before refreshModeCheckImage(), which dereferences their images, and
    // before the layout below, which hangs on the first one's frame.
    addSexChoice(75, 1, "男");
    addSexChoice(135, 2, "女");
    // A stored value other than 1 or 2 leaves both boxes unchecked, and saving then asks for a
    // choice.
    sex_ = global.sex();
    refreshModeCheckImage();

    // The choices end at 115 + 20 = 135, which puts the birthday label at 155, its field at x 105
    // and y 150, the signature label at 205 and the text box at 225.
    const CGFloat below = sexMale_->frame().maxY();
    auto birthLabel = smallLabel(CGRectMake(30, below + 20, 90, 20), "选取生日:");
    view()->addSubview(birthLabel);
    birthField_ = std::make_shared<UITextField>(
        CGRectMake(birthLabel->frame().maxX() - 15, birthLabel->frame().minY() - 5, 150, 30));
    birthField_->setBorderStyle(UITextBorderStyle::RoundedRect);
    birthField_->setPlaceholder("请输入生日");
    birthField_->setText(global.birth());
    // Only this field has the delegate, so the textField callbacks below need not ask which field
    // called.
    birthField_->setDelegate(selfAs<PersonInfoViewController>());
    view()->addSubview(birthField_);

    auto signLabel = smallLabel(CGRectMake(30, below + 70, 90, 20), "个性签名");
    view()->addSubview(signLabel);
    signField_ = std::make_shared<UITextView>();
    signField_->setFrame(CGRectMake(30, signLabel->frame().maxY(), view()->frame().width() - 60, 70));
    signField_->layer().borderColor = UIColor::grayColor();
    signField_->layer().borderWidth = 1;
    signField_->setFont(UIFont::systemFontOfSize(15));
    signField_->setText(global.sign());
    view()->addSubview(signField_);

    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget([weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHide();
    });
    view()->addGestureRecognizer(tap);
}

// The image's highlighted state stands for checked. For x 75 the image covers 75 to 95 and the
// button 75 to 127, which stays clear of the second choice at 135.
void PersonInfoViewController::addSexChoice(CGFloat x, int tag, const std::string& title) {
    auto image = std::make_shared<UIImageView>();
    image->setFrame(CGRectMake(x, 115, 20, 20));
    image->setImage(UIImage::imageNamed("select_account_list_unchecked"));
    image->setHighlightedImage(UIImage::imageNamed("select_account_list_checked"));
    view()->addSubview(image);
    // An invisible button over the image and its label.
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(CGRectMake(x, 115, 52, 20));
    button->setTag(tag);
    button->addSubview(smallLabel(CGRectMake(22, 0, 30, 20), title, 13));
    std::weak_ptr<PersonInfoViewController> weak = selfAs<PersonInfoViewController>();
    button->addTarget(UIControlEvents::TouchUpInside, [weak, tag] {
        if (auto self = weak.lock()) self->chageModeBtn(tag);
    });
    view()->addSubview(button);
    (tag == 1 ? sexMale_ : sexFemale_) = image;
}

void PersonInfoViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void PersonInfoViewController::chageModeBtn(int tag) {
    sex_ = tag;
    refreshModeCheckImage();
}

void PersonInfoViewController::refreshModeCheckImage() {
    sexMale_->setHighlighted(sex_ == 1);
    sexFemale_->setHighlighted(sex_ == 2);
}

bool PersonInfoViewController::textFieldShouldBeginEditing(UITextField&) {
    // A picker left from an earlier tap goes first, so that two do not pile up in the window; the
    // field already shows its date.
    console::endEditing();
    if (datepicker_) {
        datepicker_->removeFromSuperview();
        datepicker_.reset();
    }
    return true;
}

void PersonInfoViewController::textFieldDidBeginEditing(UITextField&) {
    // Comes before the new picker is made: it ends editing, and textFieldDidEndEditing(), if that
    // calls it, returns at its null check. Made earlier, the new picker would be closed at once.
    keyboardHide();
    auto window = UIApplication::sharedApplication().keyWindow();
    datepicker_ = std::make_shared<UIDatePicker>();
    datepicker_->datePickerMode = UIDatePickerMode::Date;
    // Starts with no size at a y equal to the view's height and slides to y 352, ending at 352 +
    // 216 = 568. The animation holds its own pointer, so the slide does not depend on datepicker_.
    datepicker_->setFrame(CGRectMake(0, view()->frame().height(), 0, 0));
    std::weak_ptr<PersonInfoViewController> weak = selfAs<PersonInfoViewController>();
    datepicker_->addTarget(UIControlEvents::ValueChanged, [weak] {
        if (auto self = weak.lock()) self->changeDate();
    });
    if (window) window->addSubview(datepicker_);
    auto picker = datepicker_;
    UIView::animateWithDuration(kPickerDuration, [picker] { picker->setFrame(CGRectMake(0, 352, 320, 216)); });
    changeDate();
}

void PersonInfoViewController::textFieldDidEndEditing(UITextField&) {
    if (!datepicker_) return;
    changeDate();
    // The move leaves datepicker_ null, so the other closing methods find nothing to do, while the
    // completion keeps the picker alive until it has removed it.
    auto picker = std::move(datepicker_);
    UIView::animateWithDuration(
        kPickerDuration, [] {}, [picker](bool) { picker->removeFromSuperview(); });
}

void PersonInfoViewController::changeDate() {
    if (datepicker_) birthField_->setText(getDateStr(datepicker_->date()));
}

void PersonInfoViewController::keyboardHide() {
    console::endEditing();
    // Tested after endEditing(), which may already have closed the picker through
    // textFieldDidEndEditing().
    if (!datepicker_) return;
    changeDate();
    removePicker();
}

void PersonInfoViewController::removePicker() {
    if (!datepicker_) return;
    datepicker_->removeFromSuperview();
    datepicker_.reset();
}

// The picker belongs to the window, not to this view, and would stay on screen after the view
// leaves.
void PersonInfoViewController::viewWillDisappear(bool) { removePicker(); }

void PersonInfoViewController::saveBtnClicked() {
    // No date is lost here: changeDate() has written each change to the field as it came.
    removePicker();
    if (nickNameField_->text().empty()) return warn("请输入昵称");
    if (sex_ != 1 && sex_ != 2) return warn("请选择性别");
    console::endEditing();
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    // An empty birthday field sends the stored birthday instead of clearing it.
    const std::string birth = birthField_->text().empty() ? global.birth() : birthField_->text();
    auto device = imDeviceForUser();
    if (!device) return;
    auto progress = chat::ProgressHUD::show(view(), kSavingText);
    RVPersonInfo info;
    info.nickName = nickNameField_->text();
    info.sex = sex_;
    info.birth = birth;
    info.sign = signField_->text();
    std::weak_ptr<PersonInfoViewController> weak = selfAs<PersonInfoViewController>();
    // Runs whether or not the screen is still there: the box is held strongly, and on a 200 the
    // shared profile is updated even when self is gone. Only the message and the pop need the
    // screen. Nickname, sex and birthday are stored from the copy that was sent, not from fields
    // changed meanwhile.
    device->setPersonInfo(info, [weak, info, progress](const RVError& error, const RVPersonInfo& answer) {
        // The box turns text only for 2 seconds: a refusal's code, else its
        // own text over the screen that leaves.
        progress->hide();
        auto self = weak.lock();
        if (self) {
            const bool saved = error.errorCode == 200;
            chat::showTextHUD(self->view(),
                              saved ? kSavingText : console::errorText(error.errorCode, error.errorDescription),
                              kMessageSeconds);
        }
        if (error.errorCode == 200) {
            DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
            global.setNickName(info.nickName);
            global.setSex(info.sex);
            global.setBirth(info.birth);
            global.setSign(self ? self->signField_->text() : info.sign);
            global.setDataVersion(static_cast<std::uint64_t>(answer.version));
            global.setIsNeedSetData(false);
            if (self) {
                if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
            }
        }
    });
}
