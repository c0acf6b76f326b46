/*
 * Shows a group's details and sends the request to join it. The caller sets applyGroup_ before the
 * view loads, because its id goes into the detail query and its mode decides what a tap on the
 * join button does. Mode 1 goes straight to joinGroup; mode 2 first asks for a reason in an alert
 * whose delegate is this screen, and both share one answer handler. The manager's answers hold the
 * screen weakly, so a late one does not touch a screen that is gone.
 */
#include "messaging/groups/ApplyJoinGroupViewController1.h"

#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/CommonTools.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/groups/GroupSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// The code with which the service tells that the account already belongs to the group.
constexpr std::int64_t kAlreadyMember = 590017;
constexpr CGFloat kTop = 64;

std::shared_ptr<UILabel> infoLabel(CGRect frame) {
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(18));
    label->setTextColor(UIColor::colorWithWhite(0.39, 1));
    return label;
}

std::shared_ptr<UILabel> header(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setBackgroundColor(UIColor::colorWithRed(0.97, 0.96, 0.97, 1));
    return label;
}

}  // namespace

void ApplyJoinGroupViewController1::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    // The labels must exist before the query is sent, as showGroup writes to them without a check.
    // With no group manager they stay blank, without even their prefixes.
    prepareUI();
    auto manager = groups::groupManager();
    if (!manager) return;
    std::weak_ptr<ApplyJoinGroupViewController1> weak = selfAs<ApplyJoinGroupViewController1>();
    // The error is ignored: a null group becomes an empty RVGroup, so showGroup serves the failed
    // query too.
    manager->getGroupDetail(applyGroup_.groupId, [weak](const RVError&, const std::shared_ptr<RVGroup>& group) {
        if (auto self = weak.lock()) self->showGroup(group ? *group : RVGroup());
    });
}

void ApplyJoinGroupViewController1::prepareUI() {
    std::weak_ptr<ApplyJoinGroupViewController1> weak = selfAs<ApplyJoinGroupViewController1>();
    navigationItem().setLeftBarButtonItem(groups::backItem([weak] {
        if (auto self = weak.lock()) self->returnClicked();
    }));
    view()->addSubview(header(CGRectMake(0, kTop, 320, 50), "群简介"));
    groupName_ = infoLabel(CGRectMake(0, kTop + 60, 320, 40));
    groupOwner_ = infoLabel(CGRectMake(0, kTop + 100, 320, 40));
    groupLabel_ = infoLabel(CGRectMake(0, kTop + 140, 320, 40));
    view()->addSubview(groupName_);
    view()->addSubview(groupOwner_);
    view()->addSubview(groupLabel_);
    view()->addSubview(header(CGRectMake(0, kTop + 190, 320, 50), "  群公告"));
    tellLabel_ = infoLabel(CGRectMake(0, kTop + 260, 320, 80));
    tellLabel_->setNumberOfLines(2);
    view()->addSubview(tellLabel_);
    auto join = std::make_shared<UIButton>();
    join->setFrame(CGRectMake(10, kTop + 360, 300, 50));
    join->setTitle("申请加入");
    join->setTitleColor(UIColor::whiteColor());
    join->setBackgroundImage(CommonTools::createImageWithColor(*UIColor::redColor()));
    join->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->joinBtnClicked();
    });
    view()->addSubview(join);
}

// Copies only the name, owner and notice into applyGroup_. The id and mode set by the caller stay,
// since joining depends on them and an empty delivery would wipe them.
void ApplyJoinGroupViewController1::showGroup(const RVGroup& delivered) {
    tellLabel_->setText(delivered.declared.empty() ? "  该群组无公告" : "  " + delivered.declared);
    groupLabel_->setText("  群ID:" + delivered.groupId);
    groupOwner_->setText("  群主:" + delivered.owner);
    groupName_->setText("  群名字:" + delivered.name);
    setTitle(delivered.name);
    if (auto navigation = navigationController()) navigation->refreshBar();
    applyGroup_.name = delivered.name;
    applyGroup_.owner = delivered.owner;
    applyGroup_.declared = delivered.declared;
}

// A mode other than 1 or 2 sends nothing and shows nothing.
void ApplyJoinGroupViewController1::joinBtnClicked() {
    if (applyGroup_.mode == 2) {
        popDeclaredAlertView(applyGroup_);
    } else if (applyGroup_.mode == 1) {
        joinGroup(applyGroup_.groupId, "");
    }
}

void ApplyJoinGroupViewController1::popDeclaredAlertView(const RVGroup&) {
    auto alert = std::make_shared<UIAlertView>("理由", "加入群组理由", selfAs<ApplyJoinGroupViewController1>(), "取消",
                                               std::vector<std::string>{"确定"});
    // This style supplies the text field that the click handler reads at index 0.
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->show();
}

void ApplyJoinGroupViewController1::alertViewClickedButtonAtIndex(UIAlertView& alert, int index) {
    if (index == alert.cancelButtonIndex()) return;
    joinGroup(applyGroup_.groupId, alert.textFieldAtIndex(0)->text());
}

void ApplyJoinGroupViewController1::joinGroup(const std::string& groupId, const std::string& reason) {
    auto manager = groups::groupManager();
    // Checked before the progress display goes up, since only the answer takes it down.
    if (!manager) return;
    auto hud = chat::ProgressHUD::show(view(), "请稍等...");
    std::weak_ptr<ApplyJoinGroupViewController1> weak = selfAs<ApplyJoinGroupViewController1>();
    // The answer owns hud and hides it before looking for the screen, so the display is taken down
    // even when the screen is gone.
    manager->joinGroup(groupId, reason, [weak, hud](const RVError& error, const std::string&) {
        hud->hide();
        auto self = weak.lock();
        if (!self) return;
        const RVGroup& group = self->applyGroup_;
        // An existing member goes to the chat whatever the mode: code 590017 in mode 2 opens it,
        // while success in mode 2 only reports that the request was sent. Success in mode 1 opens
        // the chat as well.
        if (error.errorCode == kAlreadyMember || (error.succeeded() && group.mode == 1)) {
            groups::openGroupChat(*self, group.groupId);
        } else if (error.succeeded()) {
            self->showToast("申请加入已发出，请等待群主同意请求");
        } else {
            self->showToast(groups::errorText(error));
        }
    });
}

void ApplyJoinGroupViewController1::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ApplyJoinGroupViewController1::showToast(const std::string& text) { groups::showToast(view(), text); }
