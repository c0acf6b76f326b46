/*
 * Builds the income screen as three stacked blocks and fills them from one settlement request made
 * when the view loads. The views are created with empty amounts. getSettlementFinished later
 * writes the two amounts and the method name, and places the pending amount by its measured width.
 * Tapping the method row pushes SettlementMethodVC with this controller as its delegate, and
 * settlementMethodDidChange brings the chosen type back into the row. Both paths name the type
 * through getTypeStr.
 */
#include "app/income/SettlementVC.h"
#include "app/income/ImageSize.h"

#include "app/income/IncomeTexts.h"
#include "app/income/SettlementMethodVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {
// The colour is parsed on the first call and kept in a function-local static, so both amount
// labels share one object and nothing is built during static initialisation.
const std::shared_ptr<UIColor>& incomeRed() {
    static const auto color = ColorConstants::colorWithHexString("#ed5564");
    return color;
}
}  // namespace

void SettlementVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The labels must exist before the request goes out, because getSettlementFinished writes to
    // them without checking for null.
    initView();
    settlementBL_ = SettlementBL::make();
    settlementBL_->setDelegate(selfAs<SettlementVC>());
    // A missing user id is sent as an empty string; the request is made either way.
    settlementBL_->getSettlement(userInfo().userId().value_or(""));
}

void SettlementVC::initView() {
    setNavTitle(TextConstants::income());
    hideTabBar();
    initTopBox();
    initButtonTotalIncome();
    initButtonSettlementMethod();
}

// The block is 144 high, and the rows below repeat that number in their own offsets, so a change
// of height has to be made in all three init methods. labelPendingIncome and pendingUnit_ get no
// frame here, since their place depends on the amount's text.
void SettlementVC::initTopBox() {
    const double width = Constants::SCREEN_WIDTH();
    topBox_ = std::make_shared<UIView>();
    topBox_->setBackgroundColor(ColorConstants::color2());
    topBox_->setFrame(CGRectMake(0, 0, width, 144));
    view()->addSubview(topBox_);

    auto title = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    title->setText(TextConstants::monthIncome());
    title->setFrame(CGRectMake(15, 15, width - 30, 16));
    topBox_->addSubview(title);

    labelPendingIncome = std::make_shared<UILabel>();
    labelPendingIncome->setTextColor(incomeRed());
    labelPendingIncome->setTextAlignment(NSTextAlignment::Center);
    labelPendingIncome->setFont(UIFont::boldSystemFontOfSize(35));
    topBox_->addSubview(labelPendingIncome);

    pendingUnit_ = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    pendingUnit_->setText(TextConstants::unitYuan());
    // The unit stays hidden until an amount has arrived; otherwise it would stand alone without a
    // number.
    pendingUnit_->setHidden(true);
    topBox_->addSubview(pendingUnit_);

    auto rule = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    rule->setTextAlignment(NSTextAlignment::Center);
    rule->setText(TextConstants::settlementRule());
    // The rule line is measured from the bottom of the block: 144 - 20 - 16 = 108, so it covers
    // 108 to 124 and leaves 20 below it.
    rule->setFrame(CGRectMake(0, 144 - 20 - 16, width, 16));
    topBox_->addSubview(rule);
}

void SettlementVC::initButtonTotalIncome() {
    const double width = Constants::SCREEN_WIDTH();
    buttonTotalIncome = std::make_shared<HMButton>();
    buttonTotalIncome->setBackgroundColor(ColorConstants::color2());
    // The row starts at 159, 15 below the top block. Its height is 50 for the content plus 0.5 for
    // the separator, which lies at y = 50.
    buttonTotalIncome->setFrame(CGRectMake(0, 144 + 15, width, 50.5));
    view()->addSubview(buttonTotalIncome);

    auto separator = std::make_shared<UIView>();
    separator->setBackgroundColor(ColorConstants::colorBg());
    separator->setFrame(CGRectMake(15, 50, width - 30, 0.5));
    buttonTotalIncome->addSubview(separator);

    auto title = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    title->setText(TextConstants::totalIncome());
    title->setFrame(CGRectMake(15, 0, 100, 50));
    buttonTotalIncome->addSubview(title);

    labelTotalIncome = std::make_shared<UILabel>();
    labelTotalIncome->setTextColor(incomeRed());
    labelTotalIncome->setTextAlignment(NSTextAlignment::Right);
    labelTotalIncome->setFont(UIFont::boldSystemFontOfSize(26));
    // The amount takes the right half and ends 25 from the screen edge, where the unit begins. On
    // a width of 320 it runs from 160 to 295, and a longer amount grows leftwards because it is
    // right-aligned.
    labelTotalIncome->setFrame(CGRectMake(width / 2, 12, width / 2 - 25, 30));
    buttonTotalIncome->addSubview(labelTotalIncome);

    auto unit = std::make_shared<HMLabel>(FontConstants::font11(), ColorConstants::color3());
    unit->setText(TextConstants::unitYuan());
    // The unit's box ends at 50 - 12 = 38, near the foot of the larger amount text, so that the
    // two read as one line.
    unit->setFrame(CGRectMake(width - 15 - 11, 50 - 12 - 13, 11, 13));
    buttonTotalIncome->addSubview(unit);
}

void SettlementVC::initButtonSettlementMethod() {
    const double width = Constants::SCREEN_WIDTH();
    buttonSettlementMethod = std::make_shared<HMButton>();
    buttonSettlementMethod->setBackgroundColor(ColorConstants::color2());
    buttonSettlementMethod->setHighlightedColor(ColorConstants::color7());
    // The offset adds up the blocks above, 144 + 15 + 50.5 = 209.5, so this row touches the
    // separator of the total income row.
    buttonSettlementMethod->setFrame(CGRectMake(0, 144 + 15 + 50.5, width, 50));
    view()->addSubview(buttonSettlementMethod);

    auto title = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    title->setText(TextConstants::settlementMethod());
    title->setFrame(CGRectMake(15, 0, 100, 50));
    buttonSettlementMethod->addSubview(title);

    auto arrowImage = UIImage::imageNamed("IcRightArrow");
    auto arrow = std::make_shared<UIImageView>(arrowImage);
    // The width is taken from the image, with {8, 14} passed along, because both the arrow's
    // position and the room left for labelMethod depend on it.
    const double arrowWidth = income::imageSize(arrowImage, {8, 14}).width;
    arrow->setFrame(CGRectMake(width - 15 - arrowWidth, 18, arrowWidth, 14));
    buttonSettlementMethod->addSubview(arrow);

    labelMethod = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color4());
    labelMethod->setTextAlignment(NSTextAlignment::Right);
    // The method name stops 5 before the arrow: with width 320 and arrowWidth 8 the label ends at
    // 292 and the arrow starts at 297.
    labelMethod->setFrame(CGRectMake(width / 2, 0, width / 2 - 20 - arrowWidth, 50));
    buttonSettlementMethod->addSubview(labelMethod);

    // The controller owns the button and the button keeps the handler, so a strong capture would
    // form a cycle and neither would be released.
    std::weak_ptr<SettlementVC> weakSelf = selfAs<SettlementVC>();
    buttonSettlementMethod->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->toSettlementMethodVC();
    });
}

// A null model leaves the screen as it was, with the unit still hidden if no amount has come
// before. Within a model, a missing amount counts as 0 and a missing type as 0, which getTypeStr
// turns into the prompt to choose a method.
void SettlementVC::getSettlementFinished(const std::shared_ptr<SettlementModel>& model) {
    if (!model) return;
    const std::string pending = income::amountText(model->incomePending.value_or(0));
    labelPendingIncome->setText(pending);
    labelTotalIncome->setText(income::amountText(model->incomeTotal.value_or(0)));
    labelMethod->setText(getTypeStr(model->type.value_or(0)));

    const double width = Constants::SCREEN_WIDTH();
    // The frame is fitted to the text so that the unit can be put directly after the last digit.
    // Only the number is centred; the unit hangs to its right.
    const CGSize size = String::textSize(pending, *labelPendingIncome->font(), CGSize{});
    const double left = (width - size.width) * 0.5;
    labelPendingIncome->setFrame(CGRectMake(left, 52, size.width, size.height));
    // For a text of 100 by 42 on a width of 320, left is 110, the unit starts at x = 210 and y =
    // 70, and its bottom at 87 is 7 above that of the number's frame.
    pendingUnit_->setFrame(CGRectMake(left + size.width, 52 + size.height - 7 - 17, 20, 17));
    pendingUnit_->setHidden(false);
}

// Only the name in the row changes; the amounts stay and no new settlement request is made.
void SettlementVC::settlementMethodDidChange(SettlementMethodVC&, std::int64_t type) {
    labelMethod->setText(getTypeStr(type));
}

void SettlementVC::toSettlementMethodVC() {
    auto navigation = navigationController();
    // Without a navigation controller there is nothing to push onto, so the tap has no effect.
    if (!navigation) return;
    auto methods = std::make_shared<SettlementMethodVC>();
    // The delegate is set before the push, so that the methods screen has it from the moment it is
    // shown.
    methods->changeSettlementMehtodDelegate = selfAs<SettlementVC>();
    navigation->pushViewController(methods, true);
}

std::string SettlementVC::getTypeStr(std::int64_t type) {
    switch (type) {
    case 1: return TextConstants::phoneRecharge();
    case 2: return TextConstants::bankCard();
    case 3: return TextConstants::alipay();
    default: return TextConstants::selectWithdrawMethod();
    }
}
