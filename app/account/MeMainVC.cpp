/*
 * Shows the user's header card above a column of rows and opens a screen for whichever is tapped.
 * Each button carries a tag; buttonClickAction turns it into a class name, applies the audit gate
 * and has NavigationRegistry make the screen, so the target classes need not be included here. The
 * scroll view must exist before any button is made, because the buttons add themselves to it. On
 * each appearance the screen also makes itself the tab bar's delegate.
 */
#include "app/account/MeMainVC.h"

#include "app/core/HMText.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// Counting starts at 1, so a tag of 0 belongs to no button and screenOf finds no screen for it.
enum Tag { kMe = 1, kRank, kExamHistory, kMission, kPoint, kMoney, kVerificationHistory };

// The screen a tag opens, by its class name.
const char* screenOf(int tag) {
    // These names are keys for NavigationRegistry: a changed name must match the key the screen is
    // registered under. A new tag needs a case here, or its button does nothing.
    switch (tag) {
    case kMe: return "PersonalInfoVC";
    case kRank: return "RankVC";
    case kExamHistory: return "ExamHistoryVC";
    case kMission: return "MissionVC";
    case kPoint: return "PointVC";
    case kMoney: return "SettlementVC";
    case kVerificationHistory: return "VerificationHistoryVC";
    default: return nullptr;
    }
}

}  // namespace

const std::string& MeMainVC::auditText(std::int64_t auditStatus) {
    switch (auditStatus) {
    case 1: return HMText::auditPending();
    case 2: return HMText::auditRejected();
    case 3: return HMText::certifiedPharmacist();
    case 4: return HMText::certifiedLicensedPharmacist();
    default: return HMText::auditNotSubmitted();
    }
}

// Only the first name decides on the dashes. An empty first name with the store "B" gives "--",
// while "A" with an empty store name gives "A·" with the dot left at the end.
std::string MeMainVC::storeText(const std::string& mainStoreName, const std::string& branchStoreName) {
    if (mainStoreName.empty()) return "--";
    return mainStoreName + "·" + branchStoreName;
}

void MeMainVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    setNavTitle(HMText::me());
}

void MeMainVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    removeBackNavAndShowTabBar();
    // Set on every appearance and not once at loading, so the role comes back to this screen if
    // another object took it meanwhile. Outside a tab bar there is nothing to set.
    if (auto tabs = tabBarController()) tabs->setDelegate(selfAs<MeMainVC>());
}

void MeMainVC::initView() {
    auto root = view();
    const double width = Constants::SCREEN_WIDTH();
    scrollView = std::make_shared<UIScrollView>();
    root->addSubview(scrollView);
    scrollView->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .bottom(root->bottomAnchor());
    initButtonMe();
    // The tops are absolute and add up by hand. The card ends at 75, and a gap of 12.5 puts the
    // first row at 87.5; two rows of 50 end at 187.5, and the same gap leads to 200 for the
    // remaining four. The last row of each group takes no line. Inserting a row means shifting all
    // tops below it.
    buttonPharmacist = getButton(HMText::ranking(), "IcMePharmacist", kRank, 87.5, true);
    buttonExamHistory = getButton(HMText::examRecords(), "IcMeExamHistory", kExamHistory, 137.5, false);
    buttonMission = getButton(HMText::missions(), "IcMeMission", kMission, 200, true);
    buttonPoint = getButton(HMText::points(), "IcMePoint", kPoint, 250, true);
    buttonMoney = getButton(HMText::income(), "IcMeMoney", kMoney, 300, true);
    buttonVerificationHistory =
        getButton(HMText::verificationRecords(), "IcMeVerificationHistory", kVerificationHistory, 350, false);
    // The last row starts at 350 and is 50 high. A longer list needs a larger height here, or its
    // end cannot be scrolled to.
    scrollView->setContentSize({width, 400});
}

void MeMainVC::initButtonMe() {
    const UserInfo& user = userInfo();
    buttonMe = HMButton::initWithNormalColor(uicolor::color2(), uicolor::color7());
    buttonMe->setTag(kMe);
    std::weak_ptr<MeMainVC> weakSelf = selfAs<MeMainVC>();
    buttonMe->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonClickAction(kMe);
    });
    scrollView->addSubview(buttonMe);
    buttonMe->constraints()
        .top(scrollView->topAnchor())
        .left(scrollView->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(75);

    headImgView = std::make_shared<UIImageView>();
    setImageWithURL(headImgView, user.headImgUrl().value_or(""), UIImage::imageNamed("HeadImgDefault"));
    headImgView->setClipsToBounds(true);
    // Half of the 45 point side, for a round image. With 15 points above and below, the image
    // fills the card's height of 75.
    headImgView->layer().cornerRadius = 22.5;
    buttonMe->addSubview(headImgView);
    headImgView->constraints().width(45).height(45).top(buttonMe->topAnchor(), 15).left(buttonMe->leftAnchor(), 15);

    labelName = std::make_shared<UILabel>();
    labelName->setText(user.patientName().value_or(""));
    labelName->setFont(FontConstants::font14());
    labelName->setTextColor(uicolor::color3());
    buttonMe->addSubview(labelName);
    labelName->constraints().top(buttonMe->topAnchor(), 19.5).left(headImgView->rightAnchor(), 15);

    labelAudit = std::make_shared<UILabel>();
    // A missing status counts as 0, which auditText answers with the text for an audit not
    // submitted.
    labelAudit->setText(auditText(user.auditStatus().value_or(0)));
    labelAudit->setFont(FontConstants::font15());
    labelAudit->setTextColor(uicolor::colorWithHexString("#ed5564"));
    buttonMe->addSubview(labelAudit);
    // The right offset is negative because it is measured from the card's right edge inwards.
    labelAudit->constraints().top(buttonMe->topAnchor(), 19.5).right(buttonMe->rightAnchor(), -15);

    labelStore = std::make_shared<UILabel>();
    labelStore->setText(storeText(user.mainStoreName().value_or(""), user.branchStoreName().value_or("")));
    labelStore->setFont(FontConstants::font13());
    labelStore->setTextColor(uicolor::color4());
    buttonMe->addSubview(labelStore);
    // Hangs from the name label and not from the card, so it moves down if the name's font grows.
    labelStore->constraints().top(labelName->bottomAnchor(), 7).left(headImgView->rightAnchor(), 15);
}

// Builds one complete row, adds it to the scroll view and wires its tap. The caller only keeps the
// result, and is responsible for a top that does not overlap other rows.
std::shared_ptr<HMButton> MeMainVC::getButton(const std::string& title, const std::string& imgName, int tag, double top,
                                              bool addLine) {
    auto row = HMButton::initWithNormalColor(uicolor::color2(), uicolor::color7());
    row->setTag(tag);
    scrollView->addSubview(row);
    row->constraints()
        .top(scrollView->topAnchor(), top)
        .left(scrollView->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(50);

    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed(imgName));
    row->addSubview(icon);
    icon->constraints().width(22).height(22).top(row->topAnchor(), 14).left(row->leftAnchor(), 15);

    auto label = std::make_shared<HMLabel>(uifont::font3(), uicolor::color3());
    label->setText(title);
    row->addSubview(label);
    label->constraints().top(row->topAnchor()).height(50).left(icon->rightAnchor(), 15);

    if (addLine) {
        auto line = std::make_shared<UIView>();
        line->setBackgroundColor(uicolor::colorBg());
        row->addSubview(line);
        // 49.5 plus 0.5 ends at the row's height of 50, so the line lies inside the row and the
        // next row does not cover it.
        line->constraints()
            .top(row->topAnchor(), 49.5)
            .height(0.5)
            .left(row->leftAnchor(), 15)
            .right(row->rightAnchor(), -15);
    }
    std::weak_ptr<MeMainVC> weakSelf = selfAs<MeMainVC>();
    // The tag is copied into the closure, so the tap does not depend on the tag stored in the
    // button. The screen is captured weakly because it owns the row.
    row->addTarget(UIControlEvents::TouchUpInside, [weakSelf, tag] {
        if (auto self = weakSelf.lock()) self->buttonClickAction(tag);
    });
    return row;
}

void MeMainVC::buttonClickAction(int tag) {
    const char* key = screenOf(tag);
    // The tag is looked up first, so an unknown one returns without running the audit gate.
    if (!key || !isAudit()) return;
    ScreenArguments arguments;
    // The points screen is the only one given arguments, and without a user id it does not open.
    // The others get an empty set.
    if (tag == kPoint) {
        auto userId = userInfo().userId();
        if (!userId) return;
        arguments = {{"userId", *userId}, {"roleType", std::int64_t{1}}};
    }
    auto navigation = navigationController();
    if (!navigation) return;
    // The registry may return no screen for a key; then the tap has no effect.
    if (auto screen = NavigationRegistry::shared().make(key, arguments)) navigation->pushViewController(screen, true);
}

// Tabs are recognised by object identity at positions 1 and 3, not by class, so reordering the tab
// bar changes which ones are gated. The size check lets a shorter tab bar pass through. For a
// gated tab the result of isAudit decides whether it is selected; the others are allowed without
// asking it.
bool MeMainVC::shouldSelectViewController(UITabBarController& tabBarController, UIViewController& viewController) {
    const auto& tabs = tabBarController.viewControllers();
    for (std::size_t index : {std::size_t{1}, std::size_t{3}}) {
        if (index < tabs.size() && tabs[index].get() == &viewController) return isAudit();
    }
    return true;
}
