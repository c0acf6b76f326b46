// The editor of ServiceRecordVC: the overlay card that adds a record or
// changes a record's text, and its date-and-time picker.

#include "app/records/RecordOwner.h"
#include "app/records/RecordTextView.h"
#include "app/records/ServiceRecordVC.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/NSDate.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIWindow.h"

#include <chrono>

using namespace platform;

namespace {

constexpr const char* kDayAndTime = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kRecordPath = "/employees/services/service";

std::string datePrefix() { return TextConstants::time() + "："; }

UIDatePicker::Date now() {
    return UIDatePicker::Date(std::chrono::duration_cast<UIDatePicker::Date::duration>(
        std::chrono::duration<double>(NSDate::date().timeIntervalSince1970())));
}

std::shared_ptr<UIColor> groupTableViewBackgroundColor() { return UIColor::colorWithHexString("#efeff4"); }

}  // namespace

// The overlay and the picker lie over the whole window, bars included, so
// that nothing behind them takes a tap.
std::shared_ptr<UIView> ServiceRecordVC::overlayParent() {
    if (auto window = view()->window()) return std::static_pointer_cast<UIView>(window);
    return view();
}

void ServiceRecordVC::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    closeServiceEditView();
    for (const std::shared_ptr<UIView>& picking :
         {std::static_pointer_cast<UIView>(datePickerBg), std::static_pointer_cast<UIView>(datePicker),
          std::static_pointer_cast<UIView>(toolBar)})
        picking->removeFromSuperview();
}

void ServiceRecordVC::makeServiceEditViews() {
    std::weak_ptr<ServiceRecordVC> weakSelf = selfAs<ServiceRecordVC>();
    serviceEditWrapper = std::make_shared<UIView>();
    box = std::make_shared<UIView>();
    labelTitle = std::make_shared<HMLabel>(uifont::font1(), uicolor::color3());
    labelDate = std::make_shared<HMLabel>(uifont::font3(), uicolor::color3());
    labelDate->layer().cornerRadius = 2.5;
    labelDate->layer().borderWidth = 0.5;
    labelDate->layer().borderColor = ColorConstants::colorWithHexString("#e2e8ec");
    labelDate->setPaddingLeft(10);
    labelDate->setUserInteractionEnabled(false);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget([weakSelf](UIGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->labelDateClickAction();
    });
    labelDate->addGestureRecognizer(tap);
    textViewContent = std::make_shared<RecordTextView>();
    textViewContent->setFont(uifont::font3());
    textViewContent->setTextColor(uicolor::color3());
    textViewContent->layer().cornerRadius = 2.5;
    textViewContent->layer().borderWidth = 0.5;
    textViewContent->layer().borderColor = ColorConstants::colorWithHexString("#e2e8ec");
    textViewContent->setContentInset({5, 5, 0, 5});
    auto button = [&](const std::string& title, void (ServiceRecordVC::*action)()) {
        auto made = std::make_shared<HMButton>();
        made->setTitle(title);
        made->setTitleColor(uicolor::color3());
        made->titleLabel()->setFont(uifont::font2());
        made->addTarget(UIControlEvents::TouchUpInside, [weakSelf, action] {
            if (auto self = weakSelf.lock()) ((*self).*action)();
        });
        return made;
    };
    buttonCancel = button(TextConstants::cancel(), &ServiceRecordVC::buttonCancelClickAction);
    buttonConfirm = button(TextConstants::ok(), &ServiceRecordVC::buttonConfirmClickAction);
    datePicker = std::make_shared<UIDatePicker>();
    toolBar = std::make_shared<UIToolbar>();
    datePickerBg = std::make_shared<UIButton>();
    datePickerBg->setAccessibilityLabel(TextConstants::cancel());
    datePickerBg->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->labelDatePickerCancelAction();
    });
}

void ServiceRecordVC::showServiceEditView() {
    selectedServiceModel = nullptr;
    labelTitle->setText(TextConstants::serviceRecord());
    setDateText(DateUtils::getCurrentTime(kDayAndTime));
    textViewContent->setText("");
    labelDate->setUserInteractionEnabled(true);
    initServiceEditView();
    textViewContent->becomeFirstResponder();
}

void ServiceRecordVC::showServiceEditView(const std::shared_ptr<ServiceModel>& record) {
    selectedServiceModel = record;
    if (record) {
        labelTitle->setText(record->title.value_or(""));
        setDateText(record->date.value_or(""));
        textViewContent->setText(record->content.value_or(""));
        labelDate->setUserInteractionEnabled(false);
    } else {
        labelTitle->setText(TextConstants::serviceRecord());
        std::string dateTime = DateUtils::getCurrentTime(kDayAndTime);
        if (selectedDay)
            dateTime = records::dayKey(selectedDay->year, selectedDay->month, selectedDay->day) + dateTime.substr(10);
        setDateText(dateTime);
        textViewContent->setText("");
        labelDate->setUserInteractionEnabled(true);
    }
    initServiceEditView();
}

void ServiceRecordVC::setDateText(const std::string& dateTime) {
    const std::string chinese = DateUtils::toChineseDateTime(dateTime);
    // A record's time that is not "yyyy-MM-dd HH:mm:ss" is shown as it came.
    labelDate->setText(datePrefix() + (chinese.empty() ? dateTime : chinese));
}

void ServiceRecordVC::initServiceEditView() {
    auto root = overlayParent();
    serviceEditWrapper->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT()));
    serviceEditWrapper->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    root->addSubview(serviceEditWrapper);

    box->setBackgroundColor(uicolor::color2());
    box->layer().cornerRadius = 2.5;
    box->setFrame(CGRectMake(15, (Constants::CONTENT_HEIGHT() - 300) * 0.5, Constants::SCREEN_WIDTH() - 30, 300));
    serviceEditWrapper->addSubview(box);

    box->addSubview(labelTitle);
    labelTitle->constraints().removeAll();
    labelTitle->constraints()
        .top(box->topAnchor(), 20)
        .left(box->leftAnchor(), 15)
        .right(box->rightAnchor(), -15)
        .height(20);
    box->addSubview(labelDate);
    labelDate->constraints().removeAll();
    labelDate->constraints()
        .top(labelTitle->bottomAnchor(), 15)
        .left(box->leftAnchor(), 15)
        .right(box->rightAnchor(), -15)
        .height(34);
    box->addSubview(textViewContent);
    textViewContent->constraints().removeAll();
    textViewContent->constraints()
        .top(labelDate->bottomAnchor(), 10)
        .left(box->leftAnchor(), 15)
        .right(box->rightAnchor(), -15)
        .height(130);
    const double margin = (Constants::SCREEN_WIDTH() - 30 - 120) / 3;
    box->addSubview(buttonCancel);
    buttonCancel->constraints().removeAll();
    buttonCancel->constraints()
        .top(textViewContent->bottomAnchor(), 27)
        .left(box->leftAnchor(), margin)
        .width(60)
        .height(25);
    box->addSubview(buttonConfirm);
    buttonConfirm->constraints().removeAll();
    buttonConfirm->constraints()
        .top(textViewContent->bottomAnchor(), 27)
        .right(box->rightAnchor(), -margin)
        .width(60)
        .height(25);
}

void ServiceRecordVC::closeServiceEditView() {
    textViewContent->resignFirstResponder();
    serviceEditWrapper->removeFromSuperview();
    labelDate->setUserInteractionEnabled(false);
}

void ServiceRecordVC::buttonCancelClickAction() { closeServiceEditView(); }

void ServiceRecordVC::buttonConfirmClickAction() {
    if (editRequestPending_) return;
    auto owner = records::RecordOwner::current();
    if (!owner) return;
    const std::string text = textViewContent->text();
    if (selectedServiceModel) {
        // A change may leave the text empty.
        editRequestPending_ = true;
        sentContent_ = text;
        serviceRecordBL->updateServiceModel(selectedServiceModel->id.value_or(""), text);
        return;
    }
    if (text.empty()) {
        AlertView::showMessage(TextConstants::enterServiceContent());
        return;
    }
    std::string shown = labelDate->text();
    if (shown.starts_with(datePrefix())) shown.erase(0, datePrefix().size());
    auto moment = DateUtils::dateFromString(shown, TextConstants::dateTimeFormatChinese());
    if (!moment) return;
    editRequestPending_ = true;
    serviceRecordBL->saveServiceModel(owner->patientId, owner->userId, text,
                                      DateUtils::stringFromDate(*moment, "yyyyMMddHHmmss"));
}

void ServiceRecordVC::saveServiceModelFinished() {
    editRequestPending_ = false;
    closeServiceEditView();
    reloadDataServicesModel(0);
    requestMonth();
}

void ServiceRecordVC::updateServiceModelFinished() {
    editRequestPending_ = false;
    if (selectedServiceModel) selectedServiceModel->content = sentContent_;
    tableService->reloadData();
    closeServiceEditView();
    reloadDataServicesModel(0);
    requestMonth();
}

void ServiceRecordVC::requestFailed(const ReplyFailure& failure) {
    // The save or change was refused or failed: the editor stays with its text.
    if (failure.path == kRecordPath) editRequestPending_ = false;
}

void ServiceRecordVC::labelDateClickAction() {
    textViewContent->resignFirstResponder();
    auto root = overlayParent();
    const double rootHeight = root->frame().height();
    std::weak_ptr<ServiceRecordVC> weakSelf = selfAs<ServiceRecordVC>();
    datePickerBg->setUserInteractionEnabled(true);
    datePickerBg->setFrame(CGRectMake(0, 0, root->frame().width(), rootHeight));
    datePickerBg->setBackgroundColor(UIColor::colorWithWhite(0, 0.35));
    root->addSubview(datePickerBg);

    toolBar->setFrame(CGRectMake(0, rootHeight, Constants::SCREEN_WIDTH(), 40));
    toolBar->setBackgroundColor(groupTableViewBackgroundColor());
    datePicker->setFrame(CGRectMake(0, rootHeight, Constants::SCREEN_WIDTH(), 240));
    datePicker->setBackgroundColor(groupTableViewBackgroundColor());
    datePicker->datePickerMode = UIDatePickerMode::DateAndTime;
    datePicker->locale = "zh_CN";
    datePicker->minimumDate = UIDatePicker::Date{};
    datePicker->maximumDate = now();
    datePicker->setDate(now());
    root->addSubview(datePicker);
    root->addSubview(toolBar);

    auto action = [weakSelf](void (ServiceRecordVC::*handler)()) {
        return [weakSelf, handler] {
            if (auto self = weakSelf.lock()) ((*self).*handler)();
        };
    };
    auto cancel = UIBarButtonItem::withTitle(TextConstants::cancel(), UIBarButtonItemStyle::Done,
                                             action(&ServiceRecordVC::labelDatePickerCancelAction));
    cancel->tintColor = ColorConstants::color4();
    auto title = UIBarButtonItem::withTitle(TextConstants::selectDate(), UIBarButtonItemStyle::Done, {});
    title->enabled = false;
    title->tintColor = UIColor::blackColor();
    auto ok = UIBarButtonItem::withTitle(TextConstants::ok(), UIBarButtonItemStyle::Done,
                                         action(&ServiceRecordVC::labelDatePickerFinishedAction));
    ok->tintColor = ColorConstants::color4();
    auto flexible = [] { return UIBarButtonItem::withSystemItem(UIBarButtonSystemItem::FlexibleSpace); };
    toolBar->setItems(
        {UIBarButtonItem::fixedSpace(10), cancel, flexible(), title, flexible(), ok, UIBarButtonItem::fixedSpace(10)});

    UIView::animateWithDuration(0.4, [this, rootHeight] {
        const double pickerHeight = datePicker->frame().height();
        CGRect picker = datePicker->frame();
        picker.origin.y = rootHeight - pickerHeight + 40;
        datePicker->setFrame(picker);
        CGRect bar = toolBar->frame();
        bar.origin.y = rootHeight - pickerHeight + 35;
        toolBar->setFrame(bar);
    });
}

void ServiceRecordVC::labelDatePickerFinishedAction() {
    setDateText(DateUtils::stringFromDate(datePicker->date(), kDayAndTime));
    hiddenDatePicker();
}

void ServiceRecordVC::labelDatePickerCancelAction() { hiddenDatePicker(); }

void ServiceRecordVC::hiddenDatePicker() {
    const double rootHeight = overlayParent()->frame().height();
    UIView::animateWithDuration(
        0.2,
        [this, rootHeight] {
            for (const std::shared_ptr<UIView>& slid :
                 {std::static_pointer_cast<UIView>(datePicker), std::static_pointer_cast<UIView>(toolBar)}) {
                CGRect frame = slid->frame();
                frame.origin.y = rootHeight;
                slid->setFrame(frame);
            }
        },
        [picker = datePicker, bar = toolBar, rootHeight](bool) {
            // Below the screen's edge they are gone from view (unless shown again meanwhile).
            if (picker->frame().origin.y < rootHeight) return;
            picker->removeFromSuperview();
            bar->removeFromSuperview();
        });
    datePickerBg->removeFromSuperview();
}
