/*
 * Runs the member home: a head box with picture and names above a grid of function buttons.
 * Loading the view starts the lookup and builds the grid for patient 1 without waiting;
 * getMemberInfoFinished fills in the names and sets memberLoaded, which most functions require
 * before they open. A member with a second patient can be switched by tapping the picture, which
 * changes the current patient in the shared MemberInfo and swaps the grid. The opened functions
 * work on that shared current patient, so the grid and MemberInfo must change together.
 */
#include "app/members/MemberMainVC.h"

#include "app/core/BuildSettings.h"
#include "app/core/HMText.h"
#include "app/members/MemberFunctionKeys.h"
#include "app/members/QrCodeVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/screens/WebVC.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// Patient 2's "健康历史": the laboratory values with a history, in the order offered.
struct HistoryType {
    // The number the history screen receives as "type"; it is independent of the position in the
    // table below.
    std::int64_t type;
    const std::string& (*name)();
};
// Holds functions and not strings, so the table can be constexpr while the names are fetched when
// the sheet is built.
constexpr HistoryType kHistoryTypes[] = {
    {5, TextConstants::fastingBloodGlucose}, {1, TextConstants::hba1c}, {2, TextConstants::totalCholesterol},
    {4, TextConstants::triglyceride},        {3, TextConstants::hdl},   {6, TextConstants::ldl},
};

std::string withPatientSuffix(const std::string& name, const std::string& patient) {
    return name + "（" + patient + "）";
}

}  // namespace

// The picture and the labels exist from construction on, so getMemberInfoFinished can write to
// them whether or not initTopBox has placed them.
MemberMainVC::MemberMainVC() {
    headImg = std::make_shared<UIImageView>();
    labelMemberName = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    labelEmployeeName = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
}

void MemberMainVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::memberService());
    hideTabBar();
    LoadingView::shareInstance()->showInView(view());
    // Reset before the lookup goes out, because getMemberInfoFinished is what raises it.
    hasMember2 = false;
    memberInfoBL = MemberInfoBL::make();
    memberInfoBL->setDelegate(selfAs<MemberMainVC>());
    memberInfoBL->getMemberInfo(memberUserName.value_or(""));
    initView();
}

void MemberMainVC::initView() {
    const double width = Constants::SCREEN_WIDTH();
    // Three columns with two gaps of 0.5 fill the width: 376 gives buttons 125 wide and 150 high,
    // and 3 * 125 + 2 * 0.5 is 376 again. initGrid and buttonFunction use these sizes, so they
    // must be set before the grid is built.
    buttonWidth = (width - 1) / 3;
    buttonHeight = buttonWidth * 6 / 5;
    scrollView = std::make_shared<UIScrollView>();
    scrollView->setContentSize({width, buttonHeight * 3 + 90});
    scrollView->setShowsVerticalScrollIndicator(false);
    view()->addSubview(scrollView);
    scrollView->setFrame(CGRectMake(0, 0, width, Constants::SCREEN_HEIGHT()));
    initTopBox();
    initGridViewForMember1();
}

void MemberMainVC::initTopBox() {
    topBox = std::make_shared<UIView>();
    topBox->setBackgroundColor(ColorConstants::color2());
    scrollView->addSubview(topBox);
    topBox->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), 75));

    headImg->setClipsToBounds(true);
    // Half of the 45 side, which together with the clipping makes the picture a circle.
    headImg->layer().cornerRadius = 22.5;
    topBox->addSubview(headImg);
    headImg->setFrame(CGRectMake(15, 15, 45, 45));
    headImg->setUserInteractionEnabled(true);
    headImg->setAccessibilityLabel(TextConstants::changeUser());
    auto tap = std::make_shared<UITapGestureRecognizer>();
    // Held weakly: the screen owns headImg and headImg the recogniser, so a strong capture would
    // keep the screen alive through its own view.
    std::weak_ptr<MemberMainVC> weakSelf = selfAs<MemberMainVC>();
    tap->addTarget([weakSelf](UIGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->headImgClickAction();
    });
    headImg->addGestureRecognizer(tap);

    topBox->addSubview(labelMemberName);
    labelMemberName->constraints().top(topBox->topAnchor(), 19.5).left(headImg->rightAnchor(), 15);
    topBox->addSubview(labelEmployeeName);
    labelEmployeeName->constraints().top(labelMemberName->bottomAnchor(), 7).left(headImg->rightAnchor(), 15);
}

// Entries fill the grid row by row, three to a row, so their order here is their place on the
// screen.
void MemberMainVC::initGridViewForMember1() {
    initGrid({
        {TextConstants::bloodGlucoseMeasure(), "IcHealthMeasure", &MemberMainVC::toMeasurementVC},
        {TextConstants::healthProfile(), "IcHealthProfile", &MemberMainVC::toHealthProfileVC},
        {TextConstants::memberPoint(), "IcMemberPoint", &MemberMainVC::toPointVC},
        {TextConstants::healthNutrient(), "IcHealthNutrient", &MemberMainVC::toNesVC},
        {TextConstants::bindDevice(), "IcBindDevice", &MemberMainVC::toDeviceListVC},
        {TextConstants::bindWechat(), "IcBindWechat", &MemberMainVC::toQrVC},
        {TextConstants::coupon(), "IcCoupon", &MemberMainVC::toCouponListVC},
        {TextConstants::memberTag(), "IcMemberTag", &MemberMainVC::toMemberTagVC},
        {TextConstants::serviceRecord(), "IcServiceRecord", &MemberMainVC::toServiceRecordVC},
    });
}

// Patient 2's smaller set; the history entry appears in this grid only, and measuring has another
// caption but the same action.
void MemberMainVC::initGridViewForMember2() {
    initGrid({
        {TextConstants::healthMeasure(), "IcHealthMeasure", &MemberMainVC::toMeasurementVC},
        {TextConstants::healthProfile(), "IcHealthProfile", &MemberMainVC::toHealthProfileVC},
        {TextConstants::healthHistory(), "IcHealthHistory", &MemberMainVC::toHealthHistory},
        {TextConstants::healthNutrient(), "IcHealthNutrient", &MemberMainVC::toNesVC},
    });
}

// Adds to buttonFunctions without emptying it, so removeGrid must run before a second grid is
// built.
void MemberMainVC::initGrid(const std::vector<GridEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto button = HMButton::initWithNormalColor(ColorConstants::color2(), ColorConstants::color7());
        buttonFunctions.push_back(button);
        scrollView->addSubview(button);
        const double column = static_cast<double>(i % 3);
        const double row = static_cast<double>(i / 3);
        // The grid starts 15.5 below the 75 high head box. With buttons of 125 by 150, entry 5
        // falls in column 2 and row 1, at x = 2 * 125.5 = 251 and y = 90.5 + 150.5 = 241.
        button->setFrame(
            CGRectMake(column * (buttonWidth + 0.5), 90.5 + row * (buttonHeight + 0.5), buttonWidth, buttonHeight));
        buttonFunction(*button, entries[i].text, entries[i].imageName, entries[i].action);
    }
}

void MemberMainVC::buttonFunction(HMButton& button, const std::string& labelText, const char* imgName,
                                  void (MemberMainVC::*action)()) {
    button.setAccessibilityLabel(labelText);
    auto label = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    label->setText(labelText);
    label->setTextAlignment(NSTextAlignment::Center);
    // Fitted only to learn the text's height; the frame set below widens the label to the whole
    // button, so that the centring applies across it.
    label->sizeToFit();
    button.addSubview(label);
    label->setFrame(CGRectMake(0, buttonHeight * 0.5 + 15, buttonWidth, label->frame().height()));

    auto image = std::make_shared<UIImageView>(UIImage::imageNamed(imgName));
    image->sizeToFit();
    const CGSize size = image->frame().size;
    button.addSubview(image);
    // The image's lower edge lies on the button's middle and the caption starts 15 below it: in a
    // button 150 high, at 75 and 90.
    image->setFrame(
        CGRectMake((buttonWidth - size.width) * 0.5, buttonHeight * 0.5 - size.height, size.width, size.height));

    std::weak_ptr<MemberMainVC> weakSelf = selfAs<MemberMainVC>();
    // The action is a member function pointer, called on the screen only if it still exists at the
    // tap. The weak capture also keeps the button, which the screen holds in buttonFunctions, from
    // holding the screen in turn.
    button.addTarget(UIControlEvents::TouchUpInside, [weakSelf, action] {
        if (auto self = weakSelf.lock()) ((*self).*action)();
    });
}

// Takes the buttons off the scroll view and also forgets them; the list alone keeps no button on
// screen, and a leftover entry would be removed again at the next switch.
void MemberMainVC::removeGrid() {
    for (const auto& button : buttonFunctions) button->removeFromSuperview();
    buttonFunctions.clear();
}

// Reached only with an accepted reply to the latest lookup, after MemberInfo has been rewritten
// with patient 1 as the current one.
void MemberMainVC::getMemberInfoFinished(MemberInfo& memberInfo) {
    memberLoaded = true;
    setImageWithURL(headImg, memberInfo.memberInfoHeadImgUrl().value_or(""), UIImage::imageNamed("HeadImgDefault"));
    labelMemberName->setText(memberInfo.memberCurrentPatientName().value_or(""));
    labelEmployeeName->setText(TextConstants::pharmacist() + "：" + userInfo().realName().value_or(""));
    // A missing and an empty second id both count as no second patient; the name then stays
    // without a suffix and taps on the picture do nothing.
    if (memberInfo.memberInfoPatientId2().value_or("") != "") {
        hasMember2 = true;
        labelMemberName->setText(withPatientSuffix(labelMemberName->text(), TextConstants::userOne()));
    }
    LoadingView::shareInstance()->hideView();
}

void MemberMainVC::headImgClickAction() {
    if (!hasMember2) return;
    const bool patient1 = MemberInfo::sharedMemberInfo().currentIsPatient1();
    alertView = std::make_shared<UIAlertView>(
        TextConstants::changeUser(),
        TextConstants::askChangeTo() + (patient1 ? TextConstants::userTwo() : TextConstants::userOne()),
        selfAs<MemberMainVC>(), TextConstants::cancel(), std::vector<std::string>{TextConstants::ok()});
    alertView->show();
}

void MemberMainVC::alertViewClickedButtonAtIndex(UIAlertView& alert, int buttonIndex) {
    if (buttonIndex == alert.cancelButtonIndex()) return;
    changeMember();
}

// Switches between the two patients from what MemberInfo already holds, with no new lookup.
void MemberMainVC::changeMember() {
    MemberInfo& memberInfo = MemberInfo::sharedMemberInfo();
    // Read before the switch; afterwards the same question would give the opposite answer, and the
    // wrong grid and suffix would follow.
    const bool toPatient2 = memberInfo.currentIsPatient1();
    memberInfo.switchCurrentPatient();
    removeGrid();
    if (toPatient2)
        initGridViewForMember2();
    else
        initGridViewForMember1();
    labelMemberName->setText(withPatientSuffix(memberInfo.memberCurrentPatientName().value_or(""),
                                               toPatient2 ? TextConstants::userTwo() : TextConstants::userOne()));
}

void MemberMainVC::pushScreen(const std::shared_ptr<UIViewController>& screen) {
    auto navigation = navigationController();
    // Does nothing when there is no screen or no navigation controller, so callers can pass on
    // what the registry returns without checking it.
    if (screen && navigation) navigation->pushViewController(screen, true);
}

// Returns whether the lookup has succeeded and tells the user when it has not. Without this check
// a function could open on the patient a previous member left in MemberInfo, since a failed lookup
// does not clear it.
bool MemberMainVC::requireLoaded() {
    if (!memberLoaded) AlertView::showMessage("会员信息未加载，请返回后重新进入");
    return memberLoaded;
}

// The common way into registered screens: the check comes first, so no screen is made before the
// member is loaded.
void MemberMainVC::open(std::string_view key, const ScreenArguments& arguments) {
    if (!requireLoaded()) return;
    pushScreen(NavigationRegistry::shared().make(key, arguments));
}

void MemberMainVC::toMeasurementVC() { open(memberkey::kBloodGlucoseMeasure); }
void MemberMainVC::toHealthProfileVC() { open(memberkey::kHealthProfile); }
void MemberMainVC::toDeviceListVC() { open(memberkey::kDeviceList); }
void MemberMainVC::toCouponListVC() { open(memberkey::kCouponList); }
void MemberMainVC::toMemberTagVC() { open(memberkey::kMemberTag); }
void MemberMainVC::toServiceRecordVC() { open(memberkey::kServiceRecord); }

void MemberMainVC::toPointVC() {
    ScreenArguments arguments{{"roleType", PlistValue(std::int64_t{2})}};
    // An unknown user id leaves the key out altogether instead of sending an empty text. Reading
    // MemberInfo ahead of the check in open is harmless, as the arguments are used only once that
    // check passes.
    if (auto userId = MemberInfo::sharedMemberInfo().memberInfoUserId()) arguments["userId"] = PlistValue(*userId);
    open(memberkey::kPoint, arguments);
}

// Built anew at each call from the current patient's id, so after a switch it leads to the other
// patient's page; without an id the parameter stays empty.
std::string MemberMainVC::nutritionAddress() {
    return "http://" + NUTRITION_HOST() + "/hcms/wechat/nutrition.do?patientId=" +
           MemberInfo::sharedMemberInfo().memberCurrentPatientId().value_or("");
}

void MemberMainVC::toNesVC() {
    if (!requireLoaded()) return;
    auto web = std::make_shared<WebVC>();
    web->url = nutritionAddress();
    web->barTitle = TextConstants::healthProfile();
    pushScreen(web);
}

// The staff member's own card: it needs no member.
void MemberMainVC::toQrVC() { pushScreen(std::make_shared<QrCodeVC>()); }

void MemberMainVC::toHealthHistory() {
    // Checked before the sheet is shown, which is why the handlers below can push directly without
    // going through open.
    if (!requireLoaded()) return;
    auto sheet = UIAlertController::alertControllerWithTitle(TextConstants::healthHistory(), "",
                                                             UIAlertControllerStyle::ActionSheet);
    std::weak_ptr<MemberMainVC> weakSelf = selfAs<MemberMainVC>();
    for (const HistoryType& history : kHistoryTypes) {
        // Copied for the handler, which runs after this loop has ended.
        const std::int64_t type = history.type;
        const std::string name = history.name();
        sheet->addAction(
            UIAlertAction::actionWithTitle(name, UIAlertActionStyle::Default, [weakSelf, type, name](auto&) {
                if (auto self = weakSelf.lock()) {
                    self->pushScreen(NavigationRegistry::shared().make(
                        memberkey::kHealthHistory, {{"type", PlistValue(type)}, {"name", PlistValue(name)}}));
                }
            }));
    }
    sheet->addAction(UIAlertAction::actionWithTitle(TextConstants::cancel(), UIAlertActionStyle::Cancel));
    presentViewController(sheet, true, {});
}

// Asks before leaving; cancelling keeps the screen as it is.
void MemberMainVC::back() {
    std::weak_ptr<MemberMainVC> weakSelf = selfAs<MemberMainVC>();
    AlertView::sharedInstance()->showAlertWithCancel(HMText::confirmQuitMember(), HMText::ok(), [weakSelf] {
        // The qualified name calls the base version. A plain back() would land in this override
        // again and only repeat the question.
        if (auto self = weakSelf.lock()) self->BaseViewController::back();
    });
}
