// The in-place editors of the health profile screen: the head image and sex
// menus, the height and weight wheel and the birth date picker.

#include "app/health/HealthBaseInfo.h"
#include "app/health/screens/HealthProfileVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/NSDate.h"

#include <cmath>

using namespace platform;

namespace {

// The height and weight rows share one wheel, and its tag tells which of the two it is showing.
constexpr int kHeightTag = 1;
constexpr int kWeightTag = 2;
// Birthdays are both read and written with this one pattern, which lets a picked day be compared
// with the stored one as text.
constexpr std::string_view kDay = "yyyy-MM-dd";

// A wheel kind: its rows stand for first, first + 1, ...; the default row
// is the one a missing or unusable value opens on.
struct WheelKind {
    // Row r stands for first + r. The height wheel therefore runs from 100 to 220 and the weight
    // wheel from 30 to 130.
    int first;
    int rows;
    int defaultRow;
};

// The default rows stand for 150 (100 + 50) and 50 (30 + 20). Each tag other than kHeightTag gets
// the weight wheel.
WheelKind wheelKind(int tag) { return tag == kHeightTag ? WheelKind{100, 121, 50} : WheelKind{30, 101, 20}; }

// The row of a stored value: its whole part, when the wheel has that row.
int initialRow(const WheelKind& kind, const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return kind.defaultRow;
    // A height of 172.6 gives 172 - 100 = row 72, while 99.5 gives -1 and falls back to the
    // default. The range is tested while the row is still a double, so a huge value is turned away
    // before the cast to int.
    const double row = std::trunc(*value) - kind.first;
    return row >= 0 && row < kind.rows ? static_cast<int>(row) : kind.defaultRow;
}

std::shared_ptr<UIColor> groupTableViewBackgroundColor() { return UIColor::colorWithHexString("#efeff4"); }

// The clock gives fractional seconds as a double, and duration_cast brings them to the picker's
// own resolution.
UIDatePicker::Date now() {
    return UIDatePicker::Date(std::chrono::duration_cast<UIDatePicker::Date::duration>(
        std::chrono::duration<double>(NSDate::date().timeIntervalSince1970())));
}

}  // namespace

// This and the three accessors below make their view on first use and then return the same one, so
// whatever an earlier opening set on it is still there and has to be replaced.
const std::shared_ptr<UIButton>& HealthProfileVC::pickerBg() {
    if (!pickerBg_) pickerBg_ = std::make_shared<UIButton>();
    return pickerBg_;
}

const std::shared_ptr<UIToolbar>& HealthProfileVC::toolBar() {
    if (!toolBar_) toolBar_ = std::make_shared<UIToolbar>();
    return toolBar_;
}

const std::shared_ptr<UIPickerView>& HealthProfileVC::pickerView() {
    if (!pickerView_) pickerView_ = std::make_shared<UIPickerView>();
    return pickerView_;
}

const std::shared_ptr<UIDatePicker>& HealthProfileVC::datePicker() {
    if (!datePicker_) datePicker_ = std::make_shared<UIDatePicker>();
    return datePicker_;
}

// genderMenu holds whichever menu was presented last, the head image menu as well as the sex menu.
void HealthProfileVC::presentMenu(const std::vector<std::shared_ptr<UIAlertAction>>& actions) {
    genderMenu = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
    for (const auto& action : actions) genderMenu->addAction(action);
    presentViewController(genderMenu, true);
}

void HealthProfileVC::nodeBaseHeadImgClickAction() {
    // The screen holds the menu and the menu holds these actions, so a strong reference here would
    // keep the screen alive through its own member.
    std::weak_ptr<HealthProfileVC> weakSelf = selfAs<HealthProfileVC>();
    std::vector<std::shared_ptr<UIAlertAction>> actions = {
        UIAlertAction::actionWithTitle(TextConstants::cancel(), UIAlertActionStyle::Cancel)};
    // Without a camera the menu offers the library alone.
    if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::Camera)) {
        actions.push_back(
            UIAlertAction::actionWithTitle(TextConstants::takePhoto(), UIAlertActionStyle::Default, [weakSelf](auto&) {
                if (auto self = weakSelf.lock()) self->takeHeadImg();
            }));
    }
    actions.push_back(UIAlertAction::actionWithTitle(TextConstants::chooseFromAlbum(), UIAlertActionStyle::Default,
                                                     [weakSelf](auto&) {
                                                         if (auto self = weakSelf.lock())
                                                             self->takeHeadImgFromLibrary();
                                                     }));
    presentMenu(actions);
}

void HealthProfileVC::nodeBaseGenderClickAction() {
    std::weak_ptr<HealthProfileVC> weakSelf = selfAs<HealthProfileVC>();
    // Builds one handler per choice. The numbers are the stored values, 1 for male and 2 for
    // female, and chooseSex turns them back into the row's text.
    auto choose = [weakSelf](std::int64_t sex) {
        return [weakSelf, sex](UIAlertAction&) {
            if (auto self = weakSelf.lock()) self->chooseSex(sex);
        };
    };
    presentMenu({UIAlertAction::actionWithTitle(TextConstants::cancel(), UIAlertActionStyle::Cancel),
                 UIAlertAction::actionWithTitle(TextConstants::male(), UIAlertActionStyle::Default, choose(1)),
                 UIAlertAction::actionWithTitle(TextConstants::female(), UIAlertActionStyle::Default, choose(2))});
}

void HealthProfileVC::chooseSex(std::int64_t sex) {
    // Choosing the value already held is not an edit: it returns before the changed flag is set.
    // The same holds when there is no profile or no sex part to write to.
    if (!healthProfile || !healthProfile->sex || healthProfile->sex->sex == sex) return;
    healthProfile->sex->sex = sex;
    healthProfile->sex->changed = true;
    if (nodeBaseGender) nodeBaseGender->setContent(sex == 1 ? TextConstants::male() : TextConstants::female());
    reloadDataForDisplayArray();
}

// Prepares everything around a picker: the dimmed background and a bar with cancel, title and OK.
// A tap on the background runs the same handler as the cancel item. The bar is only placed here;
// slideIn adds it to the view and moves it up.
void HealthProfileVC::showPickerBar(const std::string& title, void (HealthProfileVC::*cancel)(),
                                    void (HealthProfileVC::*done)()) {
    auto root = view();
    const double height = root->frame().height();
    std::weak_ptr<HealthProfileVC> weakSelf = selfAs<HealthProfileVC>();
    // Turns a member function into a callback that holds the screen weakly and does nothing once
    // the screen is gone.
    auto action = [weakSelf](void (HealthProfileVC::*handler)()) {
        return [weakSelf, handler] {
            if (auto self = weakSelf.lock()) ((*self).*handler)();
        };
    };
    const auto& dim = pickerBg();
    dim->setUserInteractionEnabled(true);
    dim->setFrame(CGRectMake(0, 0, root->frame().width(), height));
    dim->setBackgroundColor(UIColor::blackColor());
    dim->setAlpha(0.35);
    // Added before slideIn adds the picker and the bar, so those two lie above the dimming and
    // still receive touches.
    root->addSubview(dim);
    // The background is reused by each picker. Without this, a tap would also run the cancel
    // handlers of earlier openings.
    dim->removeAllTargets();
    dim->addTarget(UIControlEvents::TouchUpInside, action(cancel));

    const auto& bar = toolBar();
    // The bar starts just below the bottom edge, where slideIn picks it up.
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
    bar->setItems({fixed, cancelItem, flexible, titleItem, flexible, okItem, fixed});
}

// Expects the picker's frame to be set already, at the bottom edge and with its final height,
// since only the vertical position is animated.
void HealthProfileVC::slideIn(const std::shared_ptr<UIView>& picker) {
    auto root = view();
    const double height = root->frame().height();
    root->addSubview(picker);
    // Added after the picker because the two overlap and the bar has to be on top.
    root->addSubview(toolBar());
    UIView::animateWithDuration(0.4, [this, picker, height] {
        const double pickerHeight = picker->frame().height();
        CGRect frame = picker->frame();
        // In a view 800 high, a picker of 240 ends at y = 600 and the bar at 595. The bar, 40
        // high, covers the picker's top 35 points, and the picker's last 40 points lie below the
        // edge.
        frame.origin.y = height - pickerHeight + 40;
        picker->setFrame(frame);
        CGRect bar = toolBar()->frame();
        bar.origin.y = height - pickerHeight - 5 + 40;
        toolBar()->setFrame(bar);
    });
}

void HealthProfileVC::slideOut(const std::shared_ptr<UIView>& picker) {
    const double height = view()->frame().height();
    // The animation borrows this local array by reference, which holds only while the moves run
    // inside this call. The completion takes its own shared pointers instead.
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
    // The dimming goes at once, without waiting for the slide, so the rows can be tapped again
    // immediately.
    pickerBg()->removeFromSuperview();
}

void HealthProfileVC::openWheel(int tag) {
    showPickerBar(tag == kHeightTag ? TextConstants::selectHeight() : TextConstants::selectWeight(),
                  &HealthProfileVC::hiddenPickerView, &HealthProfileVC::pickerViewFinishedAction);
    const auto& wheel = pickerView();
    // Placed below the bottom edge again on each opening, as the last one left the wheel wherever
    // its slide ended.
    wheel->setFrame(CGRectMake(0, view()->frame().height(), Constants::SCREEN_WIDTH(), 240));
    wheel->setBackgroundColor(groupTableViewBackgroundColor());
    wheel->setDelegate(selfAs<HealthProfileVC>());
    wheel->setDataSource(selfAs<HealthProfileVC>());
    // The tag has to be set before the reload: the row count and titles are worked out from it,
    // and the wheel may still carry the other kind's rows.
    wheel->setTag(tag);
    wheel->reloadAllComponents();
    std::optional<double> stored;
    if (healthProfile && tag == kHeightTag && healthProfile->height) stored = healthProfile->height->height;
    if (healthProfile && tag == kWeightTag && healthProfile->weight) stored = healthProfile->weight->weight;
    // Selected after the reload, when the wheel has the rows this number refers to, and without
    // animation because the wheel is still out of view.
    wheel->selectRow(initialRow(wheelKind(tag), stored), 0, false);
    slideIn(wheel);
}

void HealthProfileVC::nodeBaseHeightClickAction() { openWheel(kHeightTag); }

void HealthProfileVC::nodeBaseWeightClickAction() { openWheel(kWeightTag); }

// Reads the wheel's tag to learn which value was edited, and writes only when the number differs
// from the stored one. The wheel closes in either case, also without a profile.
void HealthProfileVC::pickerViewFinishedAction() {
    const auto& wheel = pickerView();
    const WheelKind kind = wheelKind(wheel->tag());
    // The reverse of initialRow: row 72 gives 172 on the height wheel, row 20 gives 50 on the
    // weight wheel.
    const double value = wheel->selectedRowInComponent(0) + kind.first;
    if (healthProfile && wheel->tag() == kHeightTag && healthProfile->height &&
        healthProfile->height->height != value) {
        healthProfile->height->changed = true;
        healthProfile->height->height = value;
        // The row's text is made from the stored part, so the new value must be written first.
        if (nodeBaseHeight) nodeBaseHeight->setContent(health::summaryOf(*healthProfile->height));
        reloadDataForDisplayArray();
    } else if (healthProfile && wheel->tag() != kHeightTag && healthProfile->weight &&
               healthProfile->weight->weight != value) {
        healthProfile->weight->changed = true;
        healthProfile->weight->weight = value;
        if (nodeBaseWeight) nodeBaseWeight->setContent(health::summaryOf(*healthProfile->weight));
        reloadDataForDisplayArray();
    }
    hiddenPickerView();
}

void HealthProfileVC::hiddenPickerView() { slideOut(pickerView()); }

int HealthProfileVC::numberOfComponentsInPickerView(UIPickerView&) { return 1; }

int HealthProfileVC::numberOfRowsInComponent(UIPickerView& picker, int) { return wheelKind(picker.tag()).rows; }

// Row 0 reads "100" on the height wheel and "30" on the weight wheel.
std::string HealthProfileVC::titleForRow(UIPickerView& picker, int row, int) {
    return std::to_string(row + wheelKind(picker.tag()).first);
}

void HealthProfileVC::nodeBaseAgeClickAction() {
    showPickerBar(TextConstants::selectDate(), &HealthProfileVC::ageDatePickerCancelAction,
                  &HealthProfileVC::ageDatePickerFinishedAction);
    const auto& picker = datePicker();
    picker->setFrame(CGRectMake(0, view()->frame().height(), Constants::SCREEN_WIDTH(), 240));
    picker->setBackgroundColor(groupTableViewBackgroundColor());
    picker->datePickerMode = UIDatePickerMode::Date;
    picker->locale = "zh_CN";
    picker->minimumDate = DateUtils::dateFromString("1900-01-01", kDay);
    // Taken anew on each opening, so the latest day allowed moves on with the calendar.
    picker->maximumDate = now();
    // An empty or unreadable birthday opens on 1960-01-01.
    std::optional<UIDatePicker::Date> birthday;
    if (healthProfile && healthProfile->birthday) {
        birthday = DateUtils::dateFromString(healthProfile->birthday->birthday.value_or(""), kDay);
    }
    // The fallback is dereferenced unchecked, so its literal must keep fitting kDay.
    picker->setDate(birthday ? *birthday : *DateUtils::dateFromString("1960-01-01", kDay));
    slideIn(picker);
}

void HealthProfileVC::ageDatePickerFinishedAction() {
    // The pattern has no time part, so only the calendar day is compared and stored, whatever time
    // the picker's date carries.
    const std::string day = DateUtils::stringFromDate(datePicker()->date(), kDay);
    // An absent birthday differs from any day, so confirming the date the picker opened on stores
    // it.
    if (healthProfile && healthProfile->birthday && healthProfile->birthday->birthday != day) {
        healthProfile->birthday->changed = true;
        healthProfile->birthday->birthday = day;
        if (nodeBaseAge) nodeBaseAge->setContent(health::summaryOf(*healthProfile->birthday));
        reloadDataForDisplayArray();
    }
    hiddenDatePicker();
}

void HealthProfileVC::ageDatePickerCancelAction() { hiddenDatePicker(); }

void HealthProfileVC::hiddenDatePicker() { slideOut(datePicker()); }
