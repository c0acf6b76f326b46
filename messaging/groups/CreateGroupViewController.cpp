/*
 * Builds the form for a new group and carries it through creation to the invitation screen. The
 * two mode buttons write groupMode_, from which both ticks are redrawn, and createGroupBtn reads
 * it together with the two text fields to fill the request. On success the group the manager
 * returns is stored locally and its id is passed to the invitation screen; on an error the form
 * stays and shows a message.
 */
#include "messaging/groups/CreateGroupViewController.h"

#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/CommonTools.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/groups/GroupSupport.h"
#include "messaging/groups/InviteJoinViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

constexpr CGFloat kTop = 64;

std::shared_ptr<UIView> line(CGFloat y) {
    auto view = std::make_shared<UIView>(CGRectMake(10, y, 300, 1));
    view->setBackgroundColor(UIColor::colorWithWhite(0.86, 1));
    return view;
}

std::shared_ptr<UITextField> field(CGFloat y, const std::string& placeholder) {
    auto text = std::make_shared<UITextField>(CGRectMake(30, y, 280, 30));
    text->setPlaceholder(placeholder);
    return text;
}

}  // namespace

void CreateGroupViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    prepareUI();
}

void CreateGroupViewController::prepareUI() {
    setTitle("建立新群组");
    std::weak_ptr<CreateGroupViewController> weak = selfAs<CreateGroupViewController>();
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
    groupName_ = field(kTop + 16, "群组名称");
    view()->addSubview(groupName_);
    view()->addSubview(line(kTop + 51));
    groupNotice_ = field(kTop + 66, "群公告（选填）");
    view()->addSubview(groupNotice_);
    view()->addSubview(line(kTop + 101));
    addMode(1, 50, "公开群组");
    addMode(2, 150, "验证群组");
    auto create = std::make_shared<UIButton>();
    create->setFrame(CGRectMake(10, kTop + 146, 300, 44));
    create->setBackgroundImage(CommonTools::createImageWithColor(*UIColor::redColor()));
    create->setTitle("创建");
    create->setTitleColor(UIColor::whiteColor());
    create->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->createGroupBtn();
    });
    view()->addSubview(create);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget([weak](UIGestureRecognizer&) {
        if (auto self = weak.lock()) self->keyboardHide();
    });
    // Without this, a tap recognised on the whole view would cancel the touch beneath it, and the
    // buttons on the form could miss their taps.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    // Must follow both addMode calls, since refreshModeCheckImage dereferences both ticks.
    groupMode_ = 1;
    refreshModeCheckImage();
}

// Lays out one choice as a tick, a label and a button over both. For x = 50 the tick spans 50 to
// 70, the label 70 to 130 and the button 50 to 130, so the second choice at 150 stays clear of it.
// Mode 1 fills publicGroup_, another value authGroup_.
void CreateGroupViewController::addMode(std::uint32_t mode, CGFloat x, const std::string& title) {
    auto tick = std::make_shared<UIImageView>();
    tick->setFrame(CGRectMake(x, kTop + 111, 20, 20));
    tick->setImage(UIImage::imageNamed("select_account_list_unchecked"));
    // The highlighted state picks between the two images, so a change of mode need not set an
    // image again.
    tick->setHighlightedImage(UIImage::imageNamed("select_account_list_checked"));
    view()->addSubview(tick);
    (mode == 1 ? publicGroup_ : authGroup_) = tick;
    auto label = std::make_shared<UILabel>(CGRectMake(x + 20, kTop + 111, 60, 20));
    label->setText(title);
    label->setTextColor(UIColor::blackColor());
    label->setFont(UIFont::systemFontOfSize(13));
    view()->addSubview(label);
    auto button = std::make_shared<UIButton>();
    button->setFrame(CGRectMake(x, kTop + 111, 80, 20));
    button->setTag(static_cast<int>(mode));
    button->setAccessibilityLabel(title);
    std::weak_ptr<CreateGroupViewController> weak = selfAs<CreateGroupViewController>();
    button->addTarget(UIControlEvents::TouchUpInside, [weak, mode] {
        if (auto self = weak.lock()) self->chageModeBtn(mode);
    });
    // Added after the tick and the label so that it lies on top and takes taps on either.
    view()->addSubview(button);
}

void CreateGroupViewController::chageModeBtn(std::uint32_t mode) {
    groupMode_ = mode;
    refreshModeCheckImage();
}

// Both ticks compare the same groupMode_, so they are never lit together; the accessibility labels
// tell the same state in words.
void CreateGroupViewController::refreshModeCheckImage() {
    publicGroup_->setHighlighted(groupMode_ == 1);
    authGroup_->setHighlighted(groupMode_ == 2);
    publicGroup_->setAccessibilityLabel(groupMode_ == 1 ? "已选" : "未选");
    authGroup_->setAccessibilityLabel(groupMode_ == 2 ? "已选" : "未选");
}

void CreateGroupViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

void CreateGroupViewController::showToast(const std::string& text) { groups::showToast(view(), text); }

void CreateGroupViewController::keyboardHide() {
    groupName_->resignFirstResponder();
    groupNotice_->resignFirstResponder();
}

void CreateGroupViewController::createGroupBtn() {
    keyboardHide();
    auto manager = groups::groupManager();
    // Without a manager the tap only closes the keyboard. The check precedes the progress display
    // because only the answer hides it.
    if (!manager) return;
    auto hud = chat::ProgressHUD::show(view(), "正在创建群组");
    auto group = std::make_shared<RVGroup>();
    group->name = groupName_->text();
    group->declared = groupNotice_->text();
    group->mode = groupMode_;
    std::weak_ptr<CreateGroupViewController> weak = selfAs<CreateGroupViewController>();
    manager->createGroup(group, [weak, hud](const RVError& error, const std::shared_ptr<RVGroup>& created) {
        // Runs before the screen check, so the display goes away even if the form has been closed
        // meanwhile.
        hud->hide();
        auto self = weak.lock();
        if (!self) return;
        if (!error.succeeded() || !created) return self->showToast(groups::errorText(error));
        // Takes the returned group, as the request was filled without an id.
        IMMsgDBAccess::sharedInstance().addGroupIDs({*created});
        auto invite = std::make_shared<InviteJoinViewController>();
        invite->setGroupId(created->groupId);
        if (auto navigation = self->navigationController()) navigation->pushViewController(invite, true);
    });
}
