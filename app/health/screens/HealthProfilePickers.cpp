/*
 * One wheel, used for height and weight, and one date picker slide up from the bottom edge of the
 * screen's view, sharing a single dim layer and toolbar. Each opening runs showPickerBar, sets up
 * the picker just below the edge with the profile's present value, and ends in slideIn. The
 * wheel's tag says which quantity it shows, and the data source methods and the Done action read
 * it from there. Done writes a differing value into the profile, marks it changed and reloads the
 * form; both Done and cancel end in slideOut.
 */
#include "app/health/screens/HealthProfilePickers.h"

#include "app/health/HealthBaseInfo.h"
#include "app/health/screens/HealthProfileForm.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/NSDate.h"

#include <cmath>

using namespace platform;

namespace {

constexpr int kHeightTag = 1;
constexpr int kWeightTag = 2;
// Birthdays are parsed and printed with this one pattern, which lets the Done action compare them
// as text.
constexpr std::string_view kDay = "yyyy-MM-dd";

// A wheel kind: its rows stand for first, first + 1, ...; the default row
// is the one a missing or unusable value opens on.
struct WheelKind {
    int first;
    int rows;
    int defaultRow;
};

// Height rows run from 100 to 100 + 121 - 1 = 220 and open on 100 + 50 = 150; weight rows run from
// 30 to 130 and open on 50. A tag other than the height's counts as weight.
WheelKind wheelKind(int tag) { return tag == kHeightTag ? WheelKind{100, 121, 50} : WheelKind{30, 101, 20}; }

// The row of a stored value: its whole part, when the wheel has that row.
int initialRow(const WheelKind& kind, const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return kind.defaultRow;
    // A height of 172.6 gives 172 - 100 = row 72. 99.9 gives -1 and 230 gives 130, both outside
    // rows 0 to 120, so they open on row 50.
    const double row = std::trunc(*value) - kind.first;
    // The range is tested while the row is still a double, since converting a double too large for
    // int is undefined.
    return row >= 0 && row < kind.rows ? static_cast<int>(row) : kind.defaultRow;
}

std::shared_ptr<UIColor> groupTableViewBackgroundColor() { return UIColor::colorWithHexString("#efeff4"); }

// The current time, converted from floating-point seconds to the picker's own clock unit; that
// narrowing needs the explicit duration_cast.
UIDatePicker::Date now() {
    return UIDatePicker::Date(std::chrono::duration_cast<UIDatePicker::Date::duration>(
        std::chrono::duration<double>(NSDate::date().timeIntervalSince1970())));
}

}  // namespace

void HealthProfilePickers::build(std::weak_ptr<UIView> screenView, std::weak_ptr<HealthProfileForm> form) {
    screenView_ = std::move(screenView);
    form_ = std::move(form);
}

const std::shared_ptr<UIButton>& HealthProfilePickers::pickerBg() {
    if (!pickerBg_) pickerBg_ = std::make_shared<UIButton>();
    return pickerBg_;
}

const std::shared_ptr<UIToolbar>& HealthProfilePickers::toolBar() {
    if (!toolBar_) toolBar_ = std::make_shared<UIToolbar>();
    return toolBar_;
}

const std::shared_ptr<UIPickerView>& HealthProfilePickers::pickerView() {
    if (!pickerView_) pickerView_ = std::make_shared<UIPickerView>();
    return pickerView_;
}

const std::shared_ptr<UIDatePicker>& HealthProfilePickers::datePicker() {
    if (!datePicker_) datePicker_ = std::make_shared<UIDatePicker>();
    return datePicker_;
}

// A screen view that is gone counts as height 0. The callers may go on with that, as slideIn shows
// nothing without the view.
double HealthProfilePickers::viewHeight() const {
    auto view = screenView_.lock();
    return view ? view->frame().height() : 0;
}

void HealthProfilePickers::showPickerBar(const std::string& title, void (HealthProfilePickers::*cancel)(),
                                         void (HealthProfilePickers::*done)()) {
    auto root = screenView_.lock();
    if (!root) return;
    const double height = root->frame().height();
    // Wraps a member function for the buttons. It holds this object weakly, so a tap after the
    // pickers are gone is ignored.
    auto action = [weakSelf = weak_from_this()](void (HealthProfilePickers::*handler)()) {
        return [weakSelf, handler] {
            if (auto self = weakSelf.lock()) ((*self).*handler)();
        };
    };
    const auto& dim = pickerBg();
    dim->setUserInteractionEnabled(true);
    dim->setFrame(CGRectMake(0, 0, root->frame().width(), height));
    dim->setBackgroundColor(UIColor::blackColor());
    dim->setAlpha(0.35);
    root->addSubview(dim);
    // The same button serves each opening. Without this, the cancel action of an earlier picker
    // would still be attached and run along with the new one.
    dim->removeAllTargets();
    dim->addTarget(UIControlEvents::TouchUpInside, action(cancel));

    const auto& bar = toolBar();
    // The bar starts with its top on the bottom edge, out of view. It is added to the view in
    // slideIn, after the dim layer, and so lies above it.
    bar->setFrame(CGRectMake(0, height, Constants::SCREEN_WIDTH(), 40));
    bar->setBackgroundColor(groupTableViewBackgroundColor());
    auto cancelItem = UIBarButtonItem::withTitle(TextConstants::cancel(), UIBarButtonItemStyle::Done, action(cancel));
    cancelItem->tintColor = ColorConstants::color4();
    auto titleItem = UIBarButtonItem::withTitle(title, UIBarButtonItemStyle::Done, {});
    // The title is a bar item only to be laid out between the buttons; disabled, it cannot be
    // tapped.
    titleItem->enabled = false;
    titleItem->tintColor = UIColor::blackColor();
    auto okItem = UIBarButtonItem::withTitle(TextConstants::ok(), UIBarButtonItemStyle::Done, action(done));
    okItem->tintColor = ColorConstants::color4();
    auto fixed = UIBarButtonItem::fixedSpace(0);
    auto flexible = UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::FlexibleSpace);
    // The two flexible spaces share the free width, which keeps the title between cancel at the
    // left and OK at the right.
    bar->setItems({fixed, cancelItem, flexible, titleItem, flexible, okItem, fixed});
}

void HealthProfilePickers::slideIn(const std::shared_ptr<UIView>& picker) {
    auto root = screenView_.lock();
    if (!root) return;
    const double height = root->frame().height();
    root->addSubview(picker);
    // The bar goes in after the picker because the two overlap once open, and the later view is
    // drawn in front.
    root->addSubview(toolBar());
    UIView::animateWithDuration(0.4, [picker, bar = toolBar(), height] {
        const double pickerHeight = picker->frame().height();
        CGRect frame = picker->frame();
        // In a view 800 high, a picker of 240 ends at y = 800 - 240 + 40 = 600, its lowest 40
        // points below the edge. The bar ends at 595 and, being 40 high, covers the picker's top
        // 35 points.
        frame.origin.y = height - pickerHeight + 40;
        picker->setFrame(frame);
        CGRect barFrame = bar->frame();
        barFrame.origin.y = height - pickerHeight - 5 + 40;
        bar->setFrame(barFrame);
    });
}

void HealthProfilePickers::slideOut(const std::shared_ptr<UIView>& picker) {
    const double height = viewHeight();
    std::shared_ptr<UIView> slid[] = {picker, toolBar()};
    UIView::animateWithDuration(
        0.2,
        [&slid, height] {
            for (const auto& view : slid) {
                CGRect frame = view->frame();
                frame.origin.y = height;
                view->setFrame(frame);
            }
        },
        [picker = slid[0], bar = slid[1], height](bool) {
            // Below the bottom edge they are out of view; they go unless opened again meanwhile.
            if (picker->frame().origin.y < height) return;
            picker->removeFromSuperview();
            bar->removeFromSuperview();
        });
    // The dim layer goes at once and not with the animation's end, so the screen beneath takes
    // taps again while the picker is still sliding.
    pickerBg()->removeFromSuperview();
}

void HealthProfilePickers::openWheel(int tag) {
    showPickerBar(tag == kHeightTag ? TextConstants::selectHeight() : TextConstants::selectWeight(),
                  &HealthProfilePickers::hiddenPickerView, &HealthProfilePickers::pickerViewFinishedAction);
    const auto& wheel = pickerView();
    wheel->setFrame(CGRectMake(0, viewHeight(), Constants::SCREEN_WIDTH(), 240));
    wheel->setBackgroundColor(groupTableViewBackgroundColor());
    wheel->setDelegate(shared_from_this());
    wheel->setDataSource(shared_from_this());
    wheel->setTag(tag);
    // The tag has to be set before the reload, because the row count and titles are derived from
    // it, and the row is selected after it, when the wheel has the rows of the new kind.
    wheel->reloadAllComponents();
    auto form = form_.lock();
    const auto& profile = form ? form->healthProfile() : nullptr;
    // Stays empty without a form, a profile or the matching item, and the wheel then opens on its
    // default row.
    std::optional<double> stored;
    if (profile && tag == kHeightTag && profile->height) stored = profile->height->height;
    if (profile && tag == kWeightTag && profile->weight) stored = profile->weight->weight;
    wheel->selectRow(initialRow(wheelKind(tag), stored), 0, false);
    slideIn(wheel);
}

void HealthProfilePickers::nodeBaseHeightClickAction() { openWheel(kHeightTag); }

void HealthProfilePickers::nodeBaseWeightClickAction() { openWheel(kWeightTag); }

void HealthProfilePickers::pickerViewFinishedAction() {
    const auto& wheel = pickerView();
    const double value = wheel->selectedRowInComponent(0) + wheelKind(wheel->tag()).first;
    // A true answer means that the form was alive a moment ago, which is why the lock is used
    // unchecked here. Row 72 of the height wheel arrives as 72 + 100 = 172.
    if (storeWheelValue(wheel->tag(), value)) form_.lock()->reloadDataForDisplayArray();
    hiddenPickerView();
}

// Whether the value changed the height (tag 1) or the weight.
bool HealthProfilePickers::storeWheelValue(int tag, double value) {
    auto form = form_.lock();
    const auto& profile = form ? form->healthProfile() : nullptr;
    if (!profile) return false;
    auto& nodes = form->nodes();
    if (tag == kHeightTag) {
        // Without a height item the choice is dropped, as there is nowhere to store it. The
        // comparison is exact: 172 against a stored 172.6 counts as a change.
        if (!profile->height || profile->height->height == value) return false;
        profile->height->changed = true;
        profile->height->height = value;
        // The row's text is made from the item, so the new value must already be in it. The form's
        // reload is left to the caller.
        if (nodes.nodeBaseHeight) nodes.nodeBaseHeight->setContent(health::summaryOf(*profile->height));
        return true;
    }
    if (!profile->weight || profile->weight->weight == value) return false;
    profile->weight->changed = true;
    profile->weight->weight = value;
    if (nodes.nodeBaseWeight) nodes.nodeBaseWeight->setContent(health::summaryOf(*profile->weight));
    return true;
}

void HealthProfilePickers::hiddenPickerView() { slideOut(pickerView()); }

int HealthProfilePickers::numberOfComponentsInPickerView(UIPickerView&) { return 1; }

int HealthProfilePickers::numberOfRowsInComponent(UIPickerView& picker, int) { return wheelKind(picker.tag()).rows; }

// The inverse of initialRow: row 72 reads "172" on the height wheel and "102" on the weight wheel.
std::string HealthProfilePickers::titleForRow(UIPickerView& picker, int row, int) {
    return std::to_string(row + wheelKind(picker.tag()).first);
}

void HealthProfilePickers::nodeBaseAgeClickAction() {
    showPickerBar(TextConstants::selectDate(), &HealthProfilePickers::ageDatePickerCancelAction,
                  &HealthProfilePickers::ageDatePickerFinishedAction);
    const auto& picker = datePicker();
    picker->setFrame(CGRectMake(0, viewHeight(), Constants::SCREEN_WIDTH(), 240));
    picker->setBackgroundColor(groupTableViewBackgroundColor());
    picker->datePickerMode = UIDatePickerMode::Date;
    picker->locale = "zh_CN";
    picker->minimumDate = DateUtils::dateFromString("1900-01-01", kDay);
    // Taken anew at each opening, so a picker kept over midnight still ends at the current time.
    picker->maximumDate = now();
    // An empty or unreadable birthday opens on 1960-01-01.
    auto form = form_.lock();
    const auto& profile = form ? form->healthProfile() : nullptr;
    std::optional<UIDatePicker::Date> birthday;
    if (profile && profile->birthday) {
        birthday = DateUtils::dateFromString(profile->birthday->birthday.value_or(""), kDay);
    }
    // The fallback is a fixed text in the pattern of kDay, so its parse result is used without a
    // test.
    picker->setDate(birthday ? *birthday : *DateUtils::dateFromString("1960-01-01", kDay));
    slideIn(picker);
}

void HealthProfilePickers::ageDatePickerFinishedAction() {
    const std::string day = DateUtils::stringFromDate(datePicker()->date(), kDay);
    auto form = form_.lock();
    const auto& profile = form ? form->healthProfile() : nullptr;
    // A birthday item without a text differs from each day, so confirming the picker untouched
    // stores the shown 1960-01-01. Without the item nothing is stored, and the picker just closes.
    if (profile && profile->birthday && profile->birthday->birthday != day) {
        profile->birthday->changed = true;
        profile->birthday->birthday = day;
        auto& node = form->nodes().nodeBaseAge;
        if (node) node->setContent(health::summaryOf(*profile->birthday));
        form->reloadDataForDisplayArray();
    }
    hiddenDatePicker();
}

// The chosen date is not read, so the profile keeps its birthday, and the next opening sets the
// picker from it again.
void HealthProfilePickers::ageDatePickerCancelAction() { hiddenDatePicker(); }

void HealthProfilePickers::hiddenDatePicker() { slideOut(datePicker()); }
