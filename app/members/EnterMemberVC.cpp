/*
 * Takes a phone number typed on a number pad into a label and pushes the member screen for it. The
 * mode flag given at construction decides the title, the right bar item, where the member screen
 * returns to and whether the members key responds. The confirm button and the label are made in
 * the constructor and laid out once the view loads; the pad comes last because it is given the
 * label. Names shown in the title are read from the session at the time of the call, so a switch
 * of employee only needs the title set again.
 */
#include "app/members/EnterMemberVC.h"

#include "app/core/BuildSettings.h"
#include "app/members/HomePageMainVC.h"
#include "app/members/MemberBaseInfoListVC.h"
#include "app/members/MemberMainVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/StringUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

// The label and the button exist from construction on, while the number pad stays null until
// initView runs.
EnterMemberVC::EnterMemberVC(bool isQuickLogin) : isQuickLogin_(isQuickLogin) {
    buttonConfirm = HMButton::initWithNormalColor(ColorConstants::colorBlueDefault(), ColorConstants::colorBluePress());
    labelTel = std::make_shared<HMLabel>();
    labelTel->setFont(UIFont::boldSystemFontOfSize(35));
    labelTel->setTextColor(ColorConstants::colorWithHexString("#242a3a"));
}

void EnterMemberVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    hideTabBar();
    if (isQuickLogin_) {
        std::weak_ptr<EnterMemberVC> weakSelf = selfAs<EnterMemberVC>();
        // The handler holds the screen weakly: a strong capture could keep the screen alive
        // through its own bar item.
        addRightBarButtonItem(TextConstants::change(), [weakSelf] {
            if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
        });
    }
    showTitle();
    initView();
}

// Reads userInfo() afresh on each call, which is what lets changeEmployeeFinished reuse it. A
// missing name gives an empty title.
void EnterMemberVC::showTitle() {
    setNavTitle(isQuickLogin_ ? userInfo().realName().value_or("") : TextConstants::memberService());
}

void EnterMemberVC::initView() {
    auto root = view();
    root->setBackgroundColor(ColorConstants::color2());

    auto hint = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    hint->setText(TextConstants::enterMemberPhone());
    hint->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(hint);
    hint->constraints().top(root->topAnchor(), 15).left(root->leftAnchor(), 0).width(Constants::SCREEN_WIDTH());

    buttonConfirm->setTitle(TextConstants::ok(), UIControlState::Normal);
    buttonConfirm->titleLabel()->setFont(FontConstants::font15());
    buttonConfirm->setTitleColor(ColorConstants::color2(), UIControlState::Normal);
    buttonConfirm->layer().cornerRadius = 2.5;
    buttonConfirm->setClipsToBounds(true);
    std::weak_ptr<EnterMemberVC> weakSelf = selfAs<EnterMemberVC>();
    buttonConfirm->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->confirmButtonClickAction();
    });
    root->addSubview(buttonConfirm);
    buttonConfirm->constraints()
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .bottom(root->bottomAnchor(), -20)
        .height(44);

    // A phone number has no words to break at, so wrapping goes by character. With no line limit,
    // a long entry runs on to a second line within the 88 points.
    labelTel->setTextAlignment(NSTextAlignment::Center);
    labelTel->setNumberOfLines(0);
    labelTel->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    root->addSubview(labelTel);
    labelTel->constraints()
        .top(root->topAnchor(), 35)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(88);

    // The pad is tied to labelTel, the same label confirmButtonClickAction reads, so there is no
    // separate copy of the number to keep in step.
    numberPad = NumberPad::create(labelTel);
    numberPad->setDelegate(selfAs<EnterMemberVC>());
    root->addSubview(numberPad);
}

void EnterMemberVC::confirmButtonClickAction() {
    // When IS_DEBUG() holds, the test number replaces whatever was typed, before the check for an
    // empty entry.
    if (IS_DEBUG()) labelTel->setText(TEST_MEMBER_PHONE());
    if (labelTel->text().empty()) {
        AlertView::showMessage(TextConstants::enterMemberPhone());
        return;
    }
    auto member = std::make_shared<MemberMainVC>();
    // Tells the member screen which class of screen to go back to: this one in quick-use mode,
    // otherwise the home page, passing over this screen.
    if (isQuickLogin_)
        member->setPopVCClass(screenClass<EnterMemberVC>());
    else
        member->setPopVCClass(screenClass<HomePageMainVC>());
    member->memberUserName = String::removeWhitespace(labelTel->text());
    if (auto navigation = navigationController()) navigation->pushViewController(member, true);
}

void EnterMemberVC::rightBarButtonItemClickAction() {
    auto employees = NavigationRegistry::shared().make(screenkey::kEmployeeList);
    auto navigation = navigationController();
    if (!employees || !navigation) return;
    // The delegate must be set before the push. A registered screen that isn't a
    // ChangeEmployeeScreen is still shown, but reports no switch here.
    if (auto switching = std::dynamic_pointer_cast<ChangeEmployeeScreen>(employees)) {
        switching->setChangeEmployeeDelegate(selfAs<EnterMemberVC>());
    }
    navigation->pushViewController(employees, true);
}

// Both arguments are ignored: the new name comes from userInfo(), so the session must already hold
// the new employee when this is called.
void EnterMemberVC::changeEmployeeFinished(platform::UIViewController&, const EmployeeBaseInfoModel&) { showTitle(); }

void EnterMemberVC::buttonMembersDidClick() {
    if (isQuickLogin_) return;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<MemberBaseInfoListVC>(), true);
    }
}

void EnterMemberVC::back() {
    if (auto navigation = navigationController()) {
        for (const auto& screen : navigation->viewControllers()) {
            auto home = std::dynamic_pointer_cast<HomePageMainVC>(screen);
            // The home page hides verticalLine whenever it isn't fully open, so a hidden line
            // stands for a folded header. Both pointers are null until that page has loaded its
            // view, hence the checks before use.
            if (home && home->verticalLine && home->verticalLine->isHidden() && home->scrollBox) {
                home->scrollBox->setContentOffset({0, 200}, true);
            }
        }
    }
    BaseViewController::back();
}
