/*
 * Shows the saved payout methods and the rows for adding others, and lets the user choose the
 * method in use. Each appearance fetches the list, whose answer replaces the rows and lays them
 * out in two passes, saved rows first. A tap on a saved row only records the choice in
 * inUseTypeTemp, and back compares it with inUseType to decide between closing at once and sending
 * updates. After updates are sent, an accepted answer closes the screen.
 */
#include "app/income/SettlementMethodVC.h"
#include "app/income/ImageSize.h"

#include "app/income/AddSettlementMethodVC.h"
#include "app/income/SettlementVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UINavigationController.h"

#include <utility>

using namespace platform;

namespace {

// The row frames and the centring of icons and mark use the same heights, so changing one moves
// both.
constexpr double kSavedHeight = 75;
constexpr double kAddHeight = 50;

}  // namespace

void SettlementMethodVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    // Must exist before viewWillAppear, which sends its request through it.
    settlementMethodBL_ = SettlementMethodBL::make();
    settlementMethodBL_->setDelegate(selfAs<SettlementMethodVC>());
}

void SettlementMethodVC::initView() {
    setNavTitle(TextConstants::withdrawMethod());
    const double width = Constants::SCREEN_WIDTH();
    labelIllustration = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    labelIllustration->setText(TextConstants::settlementMethodRule());
    // Zero lifts the line limit, so the rule text can wrap as often as it needs.
    labelIllustration->setNumberOfLines(0);
    labelIllustration->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    // Measured at the label's own width, the screen less 15 points on each side, with the height
    // capped at 1000. The rows start below this label, so its height sets their position.
    const CGSize size = String::textSize(TextConstants::settlementMethodRule(), *labelIllustration->font(),
                                         CGSizeMake(width - 30, 1000));
    labelIllustration->setFrame(CGRectMake(15, 15, width - 30, size.height));
    view()->addSubview(labelIllustration);
    iconInUse = std::make_shared<UIImageView>(UIImage::imageNamed("IcInUse"));
    makeButtons();
}

void SettlementMethodVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Fetching here rather than in viewDidLoad also picks up a method added on a screen pushed
    // from this one.
    settlementMethodBL_->listAllSettlementMethod(userInfo().userId().value_or(""));
}

void SettlementMethodVC::makeButtons() {
    // The screen owns the rows and the rows own their actions; a strong pointer in an action would
    // form a cycle and keep the screen alive.
    std::weak_ptr<SettlementMethodVC> weakSelf = selfAs<SettlementMethodVC>();
    auto row = [&weakSelf](void (SettlementMethodVC::*action)()) {
        auto button = HMButton::initWithNormalColor(ColorConstants::color2(), ColorConstants::color7());
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, action] {
            if (auto self = weakSelf.lock()) (self.get()->*action)();
        });
        return button;
    };
    buttonTel = row(&SettlementMethodVC::buttonTelClickAction);
    buttonBank = row(&SettlementMethodVC::buttonBankClickAction);
    buttonAlipay = row(&SettlementMethodVC::buttonAlipayClickAction);
}

void SettlementMethodVC::reloadButtons() {
    // The old rows must leave the view before makeButtons overwrites the only members that point
    // to them.
    for (const auto& button : {buttonTel, buttonBank, buttonAlipay}) button->removeFromSuperview();
    // Icons and labels are added to a row as subviews, so filling a used row again would stack new
    // texts on the old ones.
    makeButtons();
    shownMethods.clear();
    // The mark may still sit on a discarded row; it is one view, reused for all rows.
    iconInUse->removeFromSuperview();
}

std::shared_ptr<HMButton> SettlementMethodVC::getButtonMethod(std::int64_t type) const {
    switch (type) {
    case 1: return buttonTel;
    case 2: return buttonBank;
    case 3: return buttonAlipay;
    default: return nullptr;
    }
}

std::string SettlementMethodVC::getIconName(std::int64_t type) {
    switch (type) {
    case 1: return "IcTel";
    case 2: return "IcBank";
    case 3: return "IcAlipay";
    default: return "";
    }
}

std::string SettlementMethodVC::getMethodName(std::int64_t type) {
    // The range check keeps other types away from getTypeStr.
    return type >= 1 && type <= 3 ? SettlementVC::getTypeStr(type) : "";
}

void SettlementMethodVC::addMethodView(const platform::UIView& previous, const std::shared_ptr<HMButton>& button,
                                       double height, double offset) {
    // The top is computed from the previous view's frame, so that view must have its final frame
    // first.
    button->setFrame(CGRectMake(0, previous.frame().maxY() + offset, Constants::SCREEN_WIDTH(), height));
    view()->addSubview(button);
}

void SettlementMethodVC::listAllSettlementMethodFinished(const ModelList<SettlementMethodModel>& methods) {
    reloadButtons();
    settlementMethodModelList = methods;
    // One saved row per type: the method in use, else the first of the type.
    for (const auto& method : methods) {
        // Safe to dereference without a check, because shapeMethodList leaves out null records.
        const std::int64_t type = method->type.value_or(0);
        if (!method->account || !getButtonMethod(type)) continue;
        auto shown = shownMethods.find(type);
        // With two bank cards, the first not in use and the second in use, the first is stored and
        // then replaced. A later card cannot displace one that is in use.
        if (shown == shownMethods.end() || (method->isInUse == 1 && shown->second->isInUse != 1)) {
            shownMethods[type] = method;
        }
    }
    // The saved rows under the rule text, then the add rows; within each pass
    // a row gets its separator once any record of the list follows it.
    std::shared_ptr<UIView> previous = labelIllustration;
    std::shared_ptr<HMButton> awaitingLine;
    double offset = 15;
    for (const auto& method : methods) {
        // The line is added only when another record follows, so the last record's row gets none;
        // exchange clears the pointer so that a row gets one line at most.
        if (awaitingLine) std::exchange(awaitingLine, nullptr)->addLine();
        const std::int64_t type = method->type.value_or(0);
        auto shown = shownMethods.find(type);
        // Compares pointers, so of several records of one type only the chosen one lays out the
        // row.
        if (shown == shownMethods.end() || shown->second != method) continue;
        auto button = getButtonMethod(type);
        addMethodView(*previous, button, kSavedHeight, offset);
        // Also sets inUseType and places the mark when this method is the one in use.
        addIconAndText(*button, *method, getIconName(type));
        previous = awaitingLine = button;
        // Only the first row of a pass keeps the 15-point gap. With a phone and an Alipay account
        // saved, the phone row starts 15 below the rule text, Alipay directly under it at 75 more,
        // and the bank card's add row 15 below Alipay.
        offset = 0;
    }
    // Drops a line still pending from the first pass, as the gap already parts the two groups.
    awaitingLine.reset();
    offset = 15;
    for (const auto& method : methods) {
        if (awaitingLine) std::exchange(awaitingLine, nullptr)->addLine();
        auto button = getButtonMethod(method->type.value_or(0));
        // A row that already has a superview was laid out for this type, so a record without an
        // account adds no second row.
        if (method->account || !button || button->superview()) continue;
        addMethodView(*previous, button, kAddHeight, offset);
        addIconAndText(*button, *method);
        previous = awaitingLine = button;
        offset = 0;
    }
    // A choice whose method is gone meanwhile is dropped, so that back can close the screen.
    if (!shownMethods.contains(inUseTypeTemp)) inUseTypeTemp = 0;
}

void SettlementMethodVC::addIconAndText(HMButton& row, const SettlementMethodModel& method,
                                        const std::string& iconName) {
    const std::int64_t type = method.type.value_or(0);
    auto image = UIImage::imageNamed(iconName);
    auto icon = std::make_shared<UIImageView>(image);
    const CGSize size = income::imageSize(image, {30, 30});
    // Centres the icon in the row: at a height of 30 its top is at (75 - 30) / 2 = 22.5.
    icon->setFrame(CGRectMake(15, (kSavedHeight - size.height) / 2, size.width, size.height));
    row.addSubview(icon);
    const double left = 15 + size.width + 10;
    auto name = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    name->setText(getMethodName(type));
    // The text ends 60 points before the right edge, which leaves room for the in-use mark.
    name->setFrame(CGRectMake(left, 10, Constants::SCREEN_WIDTH() - left - 60, 32.5));
    row.addSubview(name);
    auto account = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    account->setText(method.account.value_or(""));
    account->setFrame(CGRectMake(left, kSavedHeight - 10 - 32.5, Constants::SCREEN_WIDTH() - left - 60, 32.5));
    row.addSubview(account);
    if (method.isInUse == 1) {
        // This takes over the type the server reports; the user's own choice in inUseTypeTemp
        // stays untouched.
        inUseType = type;
        addIconInUse(row);
    }
}

void SettlementMethodVC::addIconAndText(HMButton& row, const SettlementMethodModel& method) {
    auto image = UIImage::imageNamed("IcAdd");
    auto icon = std::make_shared<UIImageView>(image);
    const CGSize size = income::imageSize(image, {20, 20});
    icon->setFrame(CGRectMake(15, (kAddHeight - size.height) / 2, size.width, size.height));
    row.addSubview(icon);
    const double left = 15 + size.width + 10;
    auto text = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color4());
    text->setText(method.getAccount());
    text->setFrame(CGRectMake(left, 0, Constants::SCREEN_WIDTH() - left - 15, kAddHeight));
    row.addSubview(text);
}

void SettlementMethodVC::addIconInUse(HMButton& row) {
    // There is a single mark, so putting it on one row takes it off the other.
    iconInUse->removeFromSuperview();
    const CGSize size = income::imageSize(iconInUse->image(), {18, 18});
    iconInUse->setFrame(CGRectMake(Constants::SCREEN_WIDTH() - 15 - size.width, (kSavedHeight - size.height) / 2,
                                   size.width, size.height));
    row.addSubview(iconInUse);
}

void SettlementMethodVC::buttonTelClickAction() { buttonClickAction(1); }

void SettlementMethodVC::buttonBankClickAction() { buttonClickAction(2); }

void SettlementMethodVC::buttonAlipayClickAction() { buttonClickAction(3); }

void SettlementMethodVC::buttonClickAction(std::int64_t type) {
    auto row = getButtonMethod(type);
    // A row that is not on the screen has no action, as between reloadButtons and the next list.
    if (!row || !row->superview()) return;
    // Nothing is sent here; the user can move the mark freely until back is called.
    if (shownMethods.contains(type)) {
        addIconInUse(*row);
        inUseTypeTemp = type;
        return;
    }
    // The local pointer keeps the tapped row alive while its own action runs, though the member
    // now holds a fresh one. The list fetched on return fills the new rows.
    reloadButtons();
    std::shared_ptr<UIViewController> add;
    switch (type) {
    case 1: add = std::make_shared<AddTelVC>(); break;
    case 2: add = std::make_shared<AddBankCardVC>(); break;
    default: add = std::make_shared<AddAlipayVC>(); break;
    }
    pushTo(add);
}

void SettlementMethodVC::back() {
    // Zero means nothing was chosen. With type 1 in use, tapping 2 and then 1 again also closes
    // without a request.
    if (inUseTypeTemp == 0 || inUseTypeTemp == inUseType) {
        BaseViewController::back();
        return;
    }
    const std::string userId = userInfo().userId().value_or("");
    for (const auto& method : settlementMethodModelList) {
        // The screen stays open after this; updateInUseMethodFinished closes it.
        if (method->type == inUseTypeTemp) settlementMethodBL_->updateInUseMethod(userId, method->id.value_or(""));
    }
}

// The first accepted update tells the opener and closes the screen; the
// answers to the type's other updates find it closed.
void SettlementMethodVC::updateInUseMethodFinished(const std::shared_ptr<PublicResponseParams>& result) {
    // Leaving early keeps inUseType different from the choice, which is what lets a further back
    // send the updates again.
    if (!result || result->success != true || !navigationController()) return;
    inUseType = inUseTypeTemp;
    // The opener is held weakly and is told before the screen closes; if it is gone, the screen
    // still closes.
    if (auto delegate = changeSettlementMehtodDelegate.lock()) delegate->settlementMethodDidChange(*this, inUseType);
    BaseViewController::back();
}
