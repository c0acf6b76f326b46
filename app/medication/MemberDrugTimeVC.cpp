/*
 * Edits the reminder time and dose of up to three daily slots on the record it is given. Each pick
 * writes straight to memberDrug and rebuilds the form from it. Saving hands that same record to
 * the delegate and goes back, while leaving another way hands over nothing, so an opener that
 * wants unsaved picks kept out of its own record must pass a copy. memberDrug has to be set before
 * the view loads.
 */
#include "app/medication/MemberDrugTimeVC.h"

#include "app/ui/ActionSheetDatePicker.h"
#include "app/ui/ActionSheetStringPicker.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace medication {

namespace {

// A slot's label takes 20 and its two rows 50 each, so the time row starts at 20 and the dose row
// at 70.
constexpr CGFloat kSectionHeight = 120;
// Index of the row "20": the fractions take rows 0 and 1, then doses 1 to 20 take rows 2 to 21. It
// has to change together with the loop in doseRows().
constexpr int kLastDoseRow = 21;

std::shared_ptr<HMLabel> rowLabel(NSTextAlignment alignment) {
    auto label = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color3());
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(alignment);
    return label;
}

}  // namespace

const std::vector<std::string>& MemberDrugTimeVC::doseRows() {
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> made{"0.25", "0.5"};
        for (int dose = 1; dose <= 20; ++dose) made.push_back(std::to_string(dose));
        return made;
    }();
    return rows;
}

// Finds the row to preselect. Whole doses sit one row past their value (3 is row 4), fractions
// above 1 are cut (2.5 gives row 3, "2"), and 25 stops at row 21. An absent dose counts as 0 and
// opens on row 2, "1".
int MemberDrugTimeVC::doseRow(std::optional<double> dose) {
    const double value = dose.value_or(0);
    if (value == MemberDrugModel::kQuarterDose) return 0;
    if (value == MemberDrugModel::kHalfDose) return 1;
    // Non-finite values leave here, because converting NaN to int below would be undefined.
    if (!std::isfinite(value) || value <= 1) return 2;
    return static_cast<int>(std::min<double>(std::trunc(value) + 1, kLastDoseRow));
}

// Undoes doseRow() for the doses on offer: row 2 is 1 and row 21 is 20.
double MemberDrugTimeVC::doseOfRow(int row) {
    if (row == 0) return MemberDrugModel::kQuarterDose;
    if (row == 1) return MemberDrugModel::kHalfDose;
    return row - 1;
}

void MemberDrugTimeVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::doseAmount());
    std::weak_ptr<MemberDrugTimeVC> weakSelf = selfAs<MemberDrugTimeVC>();
    addRightBarButtonItem(TextConstants::save(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonSaveClickAction();
    });
    initView();
}

void MemberDrugTimeVC::initView() {
    const std::int64_t times = memberDrug->timesPerDay.value_or(0);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT()));
    view()->addSubview(scrollView);
    // At most three times a day are shown; a record counting none shows only
    // the first label.
    const std::int64_t sections = std::clamp<std::int64_t>(times, 0, 3);
    // A count of 5 gives three sections and a height of 360.
    scrollView->setContentSize(CGSizeMake(Constants::SCREEN_WIDTH(), kSectionHeight * static_cast<CGFloat>(sections)));
    const std::string* sectionTitles[] = {&TextConstants::firstTime(), &TextConstants::secondTime(),
                                          &TextConstants::thirdTime()};
    auto sectionLabel = [this, sectionTitles](int slot) {
        auto label = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextAlignment(NSTextAlignment::Left);
        label->setText(*sectionTitles[slot]);
        label->setFrame(CGRectMake(15, kSectionHeight * slot, Constants::SCREEN_WIDTH() - 30, 20));
        scrollView->addSubview(label);
    };
    // The first label stands whatever the count.
    sectionLabel(0);
    // Pointers to the members let the loop store each button in its own member; those of slots
    // beyond the count are not assigned.
    std::shared_ptr<HMButton>* timeRows[] = {&buttonTime0, &buttonTime1, &buttonTime2};
    std::shared_ptr<HMButton>* dosageRows[] = {&buttonDosage0, &buttonDosage1, &buttonDosage2};
    std::weak_ptr<MemberDrugTimeVC> weakSelf = selfAs<MemberDrugTimeVC>();
    for (int slot = 0; slot < sections; ++slot) {
        if (slot > 0) sectionLabel(slot);
        const CGFloat top = kSectionHeight * slot;
        auto& time = *timeRows[slot];
        time = getButtonView(kTimeRow, top + 20, memberDrug->remindTimeText(slot));
        time->setTag(slot);
        time->addTarget(UIControlEvents::TouchUpInside, [weakSelf, slot] {
            if (auto self = weakSelf.lock()) self->buttonTimeClickAction(slot);
        });
        auto& dosage = *dosageRows[slot];
        dosage = getButtonView(kDosageRow, top + 70, memberDrug->pillsPerTimeText(slot));
        dosage->setTag(slot);
        dosage->addTarget(UIControlEvents::TouchUpInside, [weakSelf, slot] {
            if (auto self = weakSelf.lock()) self->buttonDosageClickAction(slot);
        });
    }
}

std::shared_ptr<HMButton> MemberDrugTimeVC::getButtonView(int kind, CGFloat top, const std::string& content) {
    const CGFloat width = Constants::SCREEN_WIDTH();
    auto button = std::make_shared<HMButton>();
    button->setBackgroundColor(ColorConstants::color2());
    button->setFrame(CGRectMake(0, top, width, 50));
    auto titleLabel = rowLabel(NSTextAlignment::Left);
    titleLabel->setText(kind == kTimeRow ? TextConstants::time() : TextConstants::doseWithUnit());
    titleLabel->setFrame(CGRectMake(15, 0, width / 2 - 15, 50));
    button->addSubview(titleLabel);
    auto valueLabel = rowLabel(NSTextAlignment::Right);
    valueLabel->setText(content);
    valueLabel->setFrame(CGRectMake(width / 2, 0, width / 2 - 15, 50));
    button->addSubview(valueLabel);
    // Only the time row draws a line, to part it from the dose row directly beneath; the dose row
    // ends its section.
    if (kind == kTimeRow) {
        auto line = std::make_shared<UIView>(CGRectMake(15, 49.5, width - 30, 0.5));
        line->setBackgroundColor(ColorConstants::colorBg());
        button->addSubview(line);
    }
    scrollView->addSubview(button);
    return button;
}

// Starts over from the record. The scroll view itself is taken out too, because initView() adds it
// again. The loop walks a copy of the subviews, since each removal changes the list.
void MemberDrugTimeVC::reloadView() {
    for (const auto& subview : std::vector(scrollView->subviews())) subview->removeFromSuperview();
    scrollView->removeFromSuperview();
    initView();
}

void MemberDrugTimeVC::buttonTimeClickAction(int slot) {
    // The picker opens on the slot's shown time, or on a default-constructed date if that text
    // does not parse as "HH:mm". The pick is stored with seconds, as "HH:mm:ss".
    const auto shown = DateUtils::dateFromString(memberDrug->remindTimeText(slot), "HH:mm");
    std::weak_ptr<MemberDrugTimeVC> weakSelf = selfAs<MemberDrugTimeVC>();
    auto picker = std::make_shared<ActionSheetDatePicker>(
        TextConstants::selectTime(), UIDatePickerMode::Time, shown.value_or(DateUtils::Date{}),
        [weakSelf, slot](UIDatePicker::Date date) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->memberDrug->setRemindTime(slot, DateUtils::stringFromDate(date, "HH:mm:ss"));
            self->reloadView();
        });
    picker->show(selfAs<MemberDrugTimeVC>());
}

void MemberDrugTimeVC::buttonDosageClickAction(int slot) {
    std::weak_ptr<MemberDrugTimeVC> weakSelf = selfAs<MemberDrugTimeVC>();
    // An absent dose opens the picker on "1", but the record keeps it absent until a row is
    // picked.
    auto picker = std::make_shared<ActionSheetStringPicker>(TextConstants::selectDose(), doseRows(),
                                                            doseRow(memberDrug->pillsPerTime(slot)),
                                                            [weakSelf, slot](int row, const std::string&) {
                                                                auto self = weakSelf.lock();
                                                                if (!self) return;
                                                                self->memberDrug->setPillsPerTime(slot, doseOfRow(row));
                                                                self->reloadView();
                                                            });
    picker->show(selfAs<MemberDrugTimeVC>());
}

void MemberDrugTimeVC::buttonSaveClickAction() {
    // The delegate is held weakly: if it is gone, the picks go nowhere and the screen still
    // closes.
    if (auto delegate = memberDrugDosageEditDelegate.lock()) delegate->memberDrugDosageEditFinished(*this, memberDrug);
    back();
}

}  // namespace medication
