/*
 * Builds the form for a new room, keeps its choices in fields and starts the creation. The two
 * text fields are read only when the create button is tapped, while the voice mode, the room type
 * and the two options are copied into members as soon as they change. createCharRoom then goes one
 * of two ways by isAutoJoin_: it either pushes a ChatRoomViewController and lets that create the
 * room, or sends the request itself and leaves the screen on success. The members' initial values
 * have to agree with what loadView shows as selected, since an untouched control never reports its
 * value.
 */
#include "messaging/meetings/RoomNameViewController.h"

#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/ChatRoomViewController.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace {

// This tag only has to differ from rooms::kPasswordFieldTag: acceptsEdit applies kNameLimit to a
// field with another tag than the password's.
constexpr int kNameFieldTag = 9998;
constexpr int kVoiceModeTag = 1001;
constexpr int kRoomTypeTag = 1002;
constexpr std::size_t kNameLimit = 50;

std::shared_ptr<UILabel> caption(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setTextColor(UIColor::grayColor());
    return label;
}

std::shared_ptr<UITextField> field(CGRect frame, const std::string& placeholder, int tag) {
    auto made = std::make_shared<UITextField>(frame);
    made->setBackgroundColor(UIColor::whiteColor());
    made->setPlaceholder(placeholder);
    made->setTag(tag);
    return made;
}

}  // namespace

void RoomNameViewController::loadView() {
    auto root = std::make_shared<UIView>(UIScreen::mainScreen().applicationFrame());
    root->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));
    setView(root);
    // The form starts below the bar, where the phone's automatic scroll view
    // insets put it.
    setEdgesForExtendedLayout(UIRectEdge::None);
    navigationItem().title = "创建房间";
    // The views keep their actions and the screen keeps the views, so a strong capture in the
    // actions would be a cycle that keeps the screen alive.
    std::weak_ptr<RoomNameViewController> weak = selfAs<RoomNameViewController>();
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->returnClicked();
        }));
    const CGFloat width = root->bounds().width();
    myScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, width, 344));
    // The content (310) is lower than the frame (344), so nothing scrolls vertically; the last
    // control, the create button, ends at 240 + 38 = 278.
    myScrollView_->setContentSize({width, 310});
    myScrollView_->setShowsVerticalScrollIndicator(false);
    myScrollView_->setBounces(false);
    root->addSubview(myScrollView_);

    myScrollView_->addSubview(caption(CGRectMake(10, 8, 80, 20), "房间名称"));
    nameTextField_ = field(CGRectMake(90, 3, 210, 35), "请输入房间名", kNameFieldTag);
    nameTextField_->setDelegate(selfAs<RoomNameViewController>());
    myScrollView_->addSubview(nameTextField_);
    myScrollView_->addSubview(caption(CGRectMake(10, 55, 80, 20), "房间密码"));
    // The tag selects the password limit in acceptsEdit; without it the field would take as many
    // characters as the name.
    pwdTextField_ = field(CGRectMake(90, 50, 210, 35), "请输入1-8位密码（可选）", rooms::kPasswordFieldTag);
    pwdTextField_->setSecureTextEntry(true);
    pwdTextField_->setDelegate(selfAs<RoomNameViewController>());
    myScrollView_->addSubview(pwdTextField_);

    myScrollView_->addSubview(caption(CGRectMake(10, 95, 80, 20), "声音设置"));
    auto voiceMode = std::make_shared<UISegmentedControl>(std::vector<std::string>{"仅有背景音", "全部提示音", "无声"});
    voiceMode->setFrame(CGRectMake(90, 90, 220, 35));
    // Segment 1 stands for the initial iVoiceMod_ of 2, as segmentAction stores the index plus
    // one.
    voiceMode->setSelectedSegmentIndex(1);
    voiceMode->setTag(kVoiceModeTag);
    myScrollView_->addSubview(voiceMode);
    myScrollView_->addSubview(caption(CGRectMake(10, 135, 80, 20), "房间类型"));
    auto roomType = std::make_shared<UISegmentedControl>(std::vector<std::string>{"自动删除房间", "不自动删除"});
    roomType->setFrame(CGRectMake(90, 130, 220, 35));
    // Segment 0 stands for the initial bAutoDelete_ of 1.
    roomType->setSelectedSegmentIndex(0);
    roomType->setTag(kRoomTypeTag);
    myScrollView_->addSubview(roomType);
    for (const auto& control : {voiceMode, roomType}) {
        // Weak for the same reason as the screen: the control holds this action and must not own
        // itself through it.
        std::weak_ptr<UISegmentedControl> weakControl = control;
        control->addTarget(UIControlEvents::ValueChanged, [weak, weakControl] {
            auto self = weak.lock();
            auto changed = weakControl.lock();
            if (self && changed) self->segmentAction(*changed);
        });
    }

    autoCloseButton_ = option(CGRectMake(0, 170, 290, 30), "创建人退出时自动解散(单击选择)", isAutoClose_, [weak] {
        if (auto self = weak.lock()) self->btnChooseIsAutoClose();
    });
    autoJoinButton_ = option(CGRectMake(0, 205, 272, 30), "创建后自动加入会议(单击选择)", isAutoJoin_, [weak] {
        if (auto self = weak.lock()) self->btnChooseIsAutoJoin();
    });
    auto create = std::make_shared<UIButton>(UIButtonType::Custom);
    create->setFrame(CGRectMake(82, 240, 136, 38));
    create->setTitle("创建");
    create->setTitleColor(UIColor::whiteColor());
    create->setBackgroundImage(UIImage::imageNamed("button03_off"));
    create->setBackgroundImage(UIImage::imageNamed("button03_on"), UIControlState::Highlighted);
    create->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->createCharRoom();
    });
    myScrollView_->addSubview(create);
}

// Makes an option button in the given state and adds it to myScrollView_, which must exist by
// then. The caller keeps the returned button, because the btnChoose methods change its picture and
// selection on each tap.
std::shared_ptr<UIButton> RoomNameViewController::option(CGRect frame, const std::string& title, bool on,
                                                         std::function<void()> action) {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(frame);
    button->setImage(UIImage::imageNamed(on ? "choose_on" : "choose"));
    button->setTitle(title);
    button->setTitleColor(UIColor::grayColor());
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    button->setSelected(on);
    button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    myScrollView_->addSubview(button);
    return button;
}

void RoomNameViewController::viewDidAppear(bool) {
    // Only one field can be first responder, so the second call takes the focus over and editing
    // starts in the name field.
    pwdTextField_->becomeFirstResponder();
    nameTextField_->becomeFirstResponder();
}

void RoomNameViewController::touchesBegan(const UITouchSet&) { endEditing(); }

void RoomNameViewController::endEditing() {
    nameTextField_->resignFirstResponder();
    pwdTextField_->resignFirstResponder();
}

// Both segmented controls report here and are told apart by their tags. The voice mode is the
// index plus one, so segments 0, 1 and 2 give 1, 2 and 3; the room type is reversed, segment 0
// giving 1 and segment 1 giving 0.
void RoomNameViewController::segmentAction(const UISegmentedControl& control) {
    endEditing();
    const int index = control.selectedSegmentIndex();
    if (control.tag() == kVoiceModeTag) iVoiceMod_ = index + 1;
    if (control.tag() == kRoomTypeTag) bAutoDelete_ = index == 0 ? 1 : 0;
}

void RoomNameViewController::btnChooseIsAutoClose() {
    isAutoClose_ = !isAutoClose_;
    autoCloseButton_->setImage(UIImage::imageNamed(isAutoClose_ ? "choose_on" : "choose"));
    autoCloseButton_->setSelected(isAutoClose_);
}

void RoomNameViewController::btnChooseIsAutoJoin() {
    endEditing();
    isAutoJoin_ = !isAutoJoin_;
    autoJoinButton_->setImage(UIImage::imageNamed(isAutoJoin_ ? "choose_on" : "choose"));
    autoJoinButton_->setSelected(isAutoJoin_);
}

// Called for both text fields; kNameLimit is passed even for the password, where acceptsEdit
// ignores it in favour of its own limit.
bool RoomNameViewController::textFieldShouldChangeCharacters(UITextField& changed, NSRange range,
                                                             const std::string& replacement) {
    return rooms::acceptsEdit(changed, range, replacement, kNameLimit);
}

void RoomNameViewController::createCharRoom() {
    const std::string name = nameTextField_->text();
    // Only the name is required. An empty password goes on as it is, since the password is
    // optional.
    if (name.empty()) return rooms::showToast(view(), "请输入会议名称");
    const std::string password = pwdTextField_->text();
    auto navigation = navigationController();
    if (isAutoJoin_) {
        // Checked before the room screen is built: without a navigation controller it could not be
        // shown, and no room is created.
        if (!navigation) return;
        auto room = std::make_shared<ChatRoomViewController>();
        // The room screen gets its name, its way back and the creator's role before it is pushed;
        // only then is it told to create the room. This screen sends no request of its own on this
        // path, so the room is not created twice.
        room->navigationItem().hidesBackButton = true;
        room->roomname = name;
        room->backView = backView;
        room->isCreator = true;
        navigation->pushViewController(room, true);
        room->createChatroomWithChatroomName(name, password, square_, "", isAutoClose_, iVoiceMod_, bAutoDelete_ != 0,
                                             isAutoJoin_);
        return;
    }
    auto manager = rooms::meetingManager();
    if (!manager) return;
    RVCreateMeetingParams params;
    params.meetingType = rooms::kVoiceRoom;
    params.meetingName = name;
    params.meetingPwd = password;
    params.square = square_;
    params.autoClose = isAutoClose_;
    params.autoDelete = bAutoDelete_ != 0;
    params.voiceMod = iVoiceMod_;
    // isAutoJoin_ is false whenever this point is reached, as the other case has returned above.
    params.autoJoin = false;
    auto waiting = rooms::showWaiting(view());
    std::weak_ptr<RoomNameViewController> weak = selfAs<RoomNameViewController>();
    // The completion holds the indicator strongly but the screen weakly, so the indicator is
    // hidden even when the screen is gone by then. On success the screen is popped; on failure it
    // stays, with the entries intact for another try.
    manager->createMultMeetingByType(params, [weak, waiting](const RVError& error, const std::string&) {
        waiting->hide();
        auto self = weak.lock();
        if (!self) return;
        if (error.succeeded()) return self->returnClicked();
        rooms::showToast(self->view(), "创建会议失败");
    });
}

// Serves both the back button and a successful creation; without a navigation controller it does
// nothing.
void RoomNameViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
