/*
 * Edits one medication record through a scrolling form that is thrown away and rebuilt from the
 * record after a pick. Pickers and the reminder switch write to memberDrug at once, while typed
 * texts stay in their fields until takeTypedTexts() copies them over, which has to happen before a
 * rebuild, a visit to the dosage screen or a save. The opener must set memberDrug before the view
 * loads, since the form dereferences it straight away. Saving sends the record through
 * memberDrugBL, and the reply or failure callback lowers saving_.
 */
#include "app/medication/MemberDrugDetailVC.h"

#include "app/medication/MemberDrugListVC.h"
#include "app/ui/ActionSheetStringPicker.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationController.h"

#include <algorithm>

using namespace platform;

namespace medication {

namespace {

constexpr CGFloat kRow = 50;
constexpr const char* kDrugSaved = "用药信息已保存";

std::shared_ptr<HMLabel> titleLabel(const std::string& text, CGFloat height) {
    auto label = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(NSTextAlignment::Left);
    label->setText(text);
    label->setFrame(CGRectMake(15, 0, 120, height));
    return label;
}

std::shared_ptr<UIView> separator(CGFloat y) {
    auto line = std::make_shared<UIView>(CGRectMake(15, y - 0.5, Constants::SCREEN_WIDTH() - 30, 0.5));
    line->setBackgroundColor(ColorConstants::colorBg());
    return line;
}

}  // namespace

// The order matters: row index plus one is the times a day, which viewTimesClickAction() relies on
// both to preselect a row and to store the pick.
const std::vector<std::string>& MemberDrugDetailVC::timesRows() {
    static const std::vector<std::string> rows{"1" + TextConstants::timesPerDay(), "2" + TextConstants::timesPerDay(),
                                               "3" + TextConstants::timesPerDay()};
    return rows;
}

void MemberDrugDetailVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::drugInfo());
    std::weak_ptr<MemberDrugDetailVC> weakSelf = selfAs<MemberDrugDetailVC>();
    addRightBarButtonItem(TextConstants::done(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
    initView();
}

void MemberDrugDetailVC::initView() {
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT()));
    view()->addSubview(scrollView);
    initDrugViews();
}

// Fills an empty scroll view from the record at fixed offsets, so old rows must be removed before
// it runs again. What lies below the dosage block shifts by dosageHeight: for 2 times a day that
// is 100, which puts the amount row at 375, the reminder at 425 and the end of the content at 475.
void MemberDrugDetailVC::initDrugViews() {
    const std::int64_t times = memberDrug->timesPerDay.value_or(0);
    // A count of 0 still gets one line, so the block keeps its title and can be tapped. A count of
    // 5 gets three lines, though the times row still reads 5.
    const int lines = static_cast<int>(std::clamp<std::int64_t>(times, 1, 3));
    const CGFloat dosageHeight = kRow * lines;
    scrollView->setContentSize(CGSizeMake(Constants::SCREEN_WIDTH(), 375 + dosageHeight));

    getNormalView(textFieldDrugName, TextConstants::drugName(), memberDrug->drugName.value_or(""), 0);
    getDrugImgView();
    getNormalView(textFieldProductPlace, TextConstants::manufacturer(), memberDrug->productPlace.value_or(""), 125);
    getNormalView(textFieldSpec, TextConstants::drugSpec(), memberDrug->spec.value_or(""), 175);
    getNormalView(textFieldTimes, TextConstants::doseTimes(), std::to_string(times) + TextConstants::timesPerDay(),
                  225);
    getDosageView(lines);
    getNormalView(textFieldBuyNum, TextConstants::purchaseAmountWithUnit(),
                  std::to_string(memberDrug->buyNum.value_or(0)), 275 + dosageHeight);
    getRemindView(325 + dosageHeight);

    const bool fromLibrary = memberDrug->drugType == 1;
    for (const auto& field : {textFieldDrugName, textFieldProductPlace, textFieldSpec}) field->setEnabled(!fromLibrary);
}

void MemberDrugDetailVC::reloadView() {
    // Typed texts must be taken first: initDrugViews() writes the record's values back into the
    // fields and would wipe what was typed since.
    takeTypedTexts();
    for (const auto& subview : std::vector(scrollView->subviews())) subview->removeFromSuperview();
    initDrugViews();
}

void MemberDrugDetailVC::takeTypedTexts() {
    // The texts of a library entry cannot be edited, so its record is left untouched; a missing
    // text, shown as blank, stays missing.
    if (memberDrug->drugType == 1) return;
    memberDrug->drugName = textFieldDrugName->text();
    memberDrug->productPlace = textFieldProductPlace->text();
    memberDrug->spec = textFieldSpec->text();
}

// Builds one row around a field that the screen owns, so its text can be read later and the field
// is used again after a rebuild. The title also decides the behaviour: the two titles compared
// below get a disabled field and a picker on tap, while others get no tap action.
void MemberDrugDetailVC::getNormalView(const std::shared_ptr<UITextField>& field, const std::string& title,
                                       const std::string& content, CGFloat top) {
    const CGFloat width = Constants::SCREEN_WIDTH();
    auto row = std::make_shared<UIButton>();
    row->setBackgroundColor(ColorConstants::color2());
    row->setFrame(CGRectMake(0, top, width, kRow));
    row->addSubview(titleLabel(title, kRow));
    field->setBackgroundColor(UIColor::clearColor());
    field->setFont(FontConstants::font14());
    field->setTextColor(ColorConstants::color3());
    field->setTextAlignment(NSTextAlignment::Right);
    field->setFrame(CGRectMake(135, 0, width - 150, kRow));
    field->setText(content);
    row->addSubview(field);
    row->addSubview(separator(kRow));
    // The screen owns the scroll view, which holds the row and its handler, so a strong capture
    // would close a ring and keep the screen alive.
    std::weak_ptr<MemberDrugDetailVC> weakSelf = selfAs<MemberDrugDetailVC>();
    if (title == TextConstants::doseTimes()) {
        field->setEnabled(false);
        row->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
            if (auto self = weakSelf.lock()) self->viewTimesClickAction();
        });
    } else if (title == TextConstants::purchaseAmountWithUnit()) {
        field->setEnabled(false);
        row->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
            if (auto self = weakSelf.lock()) self->viewBuyNumClickAction();
        });
    }
    scrollView->addSubview(row);
}

void MemberDrugDetailVC::getDrugImgView() {
    const CGFloat width = Constants::SCREEN_WIDTH();
    auto row = std::make_shared<UIView>(CGRectMake(0, 50, width, 75));
    row->setBackgroundColor(ColorConstants::color2());
    row->addSubview(titleLabel(TextConstants::drugImage(), 75));
    auto image = std::make_shared<UIImageView>();
    image->setFrame(CGRectMake(width - 60, 15, 45, 45));
    image->layer().cornerRadius = 2.5;
    image->setClipsToBounds(true);
    auto placeholder = UIImage::imageNamed("IcDrugDefault");
    // Set before any loading, so a record with an absent or empty picture address still shows the
    // default drug image.
    image->setImage(placeholder);
    if (memberDrug->drugImgUrl && !memberDrug->drugImgUrl->empty())
        setImageWithURL(image, *memberDrug->drugImgUrl, placeholder);
    row->addSubview(image);
    row->addSubview(separator(75));
    scrollView->addSubview(row);
}

void MemberDrugDetailVC::getDosageView(int lines) {
    const CGFloat width = Constants::SCREEN_WIDTH();
    auto area = std::make_shared<UIButton>();
    area->setBackgroundColor(ColorConstants::color2());
    area->setFrame(CGRectMake(0, 275, width, kRow * lines));
    area->addSubview(titleLabel(TextConstants::doseAmount(), kRow));
    const std::int64_t times = memberDrug->timesPerDay.value_or(0);
    // Both limits are needed: lines is at least 1, so the test against times keeps a count of 0
    // from drawing a first dose, while lines stops a count of 5 after slots 0, 1 and 2.
    for (int slot = 0; slot < lines && slot < times; ++slot) {
        auto label = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(NSTextAlignment::Right);
        label->setText(memberDrug->remindTimeText(slot) + "/" + memberDrug->pillsPerTimeText(slot) +
                       TextConstants::unit());
        label->setFrame(CGRectMake(135, kRow * slot, width - 150, kRow));
        area->addSubview(label);
    }
    area->addSubview(separator(kRow * lines));
    std::weak_ptr<MemberDrugDetailVC> weakSelf = selfAs<MemberDrugDetailVC>();
    area->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->viewDosageClickAction();
    });
    dosageView = area;
    scrollView->addSubview(area);
}

void MemberDrugDetailVC::getRemindView(CGFloat top) {
    const CGFloat width = Constants::SCREEN_WIDTH();
    auto row = std::make_shared<UIView>(CGRectMake(0, top, width, kRow));
    row->setBackgroundColor(ColorConstants::color2());
    row->addSubview(titleLabel(TextConstants::drugReminder(), kRow));
    remindSwitch = std::make_shared<UISwitch>();
    remindSwitch->onTintColor = ColorConstants::colorBlueDefault();
    const CGSize size = remindSwitch->frame().size;
    remindSwitch->setFrame(CGRectMake(width - 15 - size.width, (kRow - size.height) / 2, size.width, size.height));
    remindSwitch->setOn(memberDrug->isRemind == 1);
    std::weak_ptr<MemberDrugDetailVC> weakSelf = selfAs<MemberDrugDetailVC>();
    remindSwitch->addTarget(UIControlEvents::ValueChanged, [weakSelf] {
        // The state goes into the record at once, because a rebuild makes a new switch and sets it
        // from isRemind.
        if (auto self = weakSelf.lock()) self->memberDrug->isRemind = self->remindSwitch->isOn() ? 1 : 0;
    });
    row->addSubview(remindSwitch);
    scrollView->addSubview(row);
}

void MemberDrugDetailVC::viewTimesClickAction() {
    // Turns the count into a row index: 3 gives row 2, an absent count gives row 0, and 5 is held
    // to row 2 so the index stays within the list.
    const int current = static_cast<int>(std::clamp<std::int64_t>(memberDrug->timesPerDay.value_or(1), 1, 3)) - 1;
    std::weak_ptr<MemberDrugDetailVC> weakSelf = selfAs<MemberDrugDetailVC>();
    std::make_shared<ActionSheetStringPicker>(TextConstants::doseTimes(), timesRows(), current,
                                              [weakSelf](int row, const std::string&) {
                                                  auto self = weakSelf.lock();
                                                  if (!self) return;
                                                  self->memberDrug->timesPerDay = row + 1;
                                                  self->reloadView();
                                              })
        ->show(selfAs<MemberDrugDetailVC>());
}

void MemberDrugDetailVC::viewBuyNumClickAction() {
    std::vector<std::string> rows;
    // Amounts start at 0, so row index and amount are the same number and the callback can store
    // the row as it is. A record with 35 opens on row 20 and keeps 35 until a row is picked.
    for (int amount = 0; amount <= kMaxBuyNum; ++amount) rows.push_back(std::to_string(amount));
    const int current = static_cast<int>(std::clamp<std::int64_t>(memberDrug->buyNum.value_or(0), 0, kMaxBuyNum));
    std::weak_ptr<MemberDrugDetailVC> weakSelf = selfAs<MemberDrugDetailVC>();
    std::make_shared<ActionSheetStringPicker>(TextConstants::selectPurchaseAmount(), std::move(rows), current,
                                              [weakSelf](int row, const std::string&) {
                                                  auto self = weakSelf.lock();
                                                  if (!self) return;
                                                  self->memberDrug->buyNum = row;
                                                  self->reloadView();
                                              })
        ->show(selfAs<MemberDrugDetailVC>());
}

void MemberDrugDetailVC::viewDosageClickAction() {
    // Typed texts go in before the copy is made, because the edited copy later replaces the whole
    // record. Working on a copy means that leaving the dosage screen without saving changes
    // nothing here.
    takeTypedTexts();
    auto times = std::make_shared<MemberDrugTimeVC>();
    times->memberDrug = std::make_shared<MemberDrugModel>(memberDrug->copy());
    times->memberDrugDosageEditDelegate = selfAs<MemberDrugDetailVC>();
    pushTo(times);
}

// Unlike reloadView(), this does not take the typed texts: the edited copy already carries them
// from viewDosageClickAction(), and the form is simply redrawn from it.
void MemberDrugDetailVC::memberDrugDosageEditFinished(MemberDrugTimeVC&,
                                                      const std::shared_ptr<MemberDrugModel>& edited) {
    memberDrug = edited;
    for (const auto& subview : std::vector(scrollView->subviews())) subview->removeFromSuperview();
    initDrugViews();
}

void MemberDrugDetailVC::rightBarButtonItemClickAction() {
    if (saving_) return;
    takeTypedTexts();
    if (!memberDrugBL) {
        memberDrugBL = MemberDrugBL::make();
        memberDrugBL->setDelegate(selfAs<MemberDrugDetailVC>());
    }
    // Raised before the request goes out, so a failure reported during the call itself would still
    // leave it lowered.
    saving_ = true;
    LoadingView::shareInstance()->showInView(view());
    if (memberDrug->patientDrugId)
        memberDrugBL->updateMemberDrugModel(*memberDrug);
    else
        memberDrugBL->saveMemberDrugModel(*memberDrug);
}

void MemberDrugDetailVC::saveMemberDrugModelFinished(const std::string& patientDrugId) {
    Log::info(patientDrugId);
    // With the id stored, a further save of this record takes the update branch instead of adding
    // a second entry.
    memberDrug->patientDrugId = patientDrugId;
    saveFinished();
}

void MemberDrugDetailVC::updateMemberDrugModelFinished(const PublicResponseParams&) {
    Log::info("更新成功");
    saveFinished();
}

void MemberDrugDetailVC::saveFinished() {
    saving_ = false;
    LoadingView::shareInstance()->hideView();
    AlertView::showMessage(kDrugSaved);
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // An editor opened from the drug library has that screen beneath it, so the list is named
        // as the place to return to, and this has to be done before back(). If the stack holds no
        // list, no target is set here.
        if (std::any_of(stack.begin(), stack.end(), [](const auto& screen) {
                return std::dynamic_pointer_cast<MemberDrugListVC>(screen) != nullptr;
            }))
            setPopVCClass(screenClass<MemberDrugListVC>());
    }
    back();
}

// The toast has said why; the loading overlay goes with a refusal or its own
// time-out, and "完成" saves again.
void MemberDrugDetailVC::requestFailed(const ReplyFailure&) { saving_ = false; }

}  // namespace medication
