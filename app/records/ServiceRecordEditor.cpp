/*
 * Fills one card, built once, each time a record is added or changed, and sends the result through
 * serviceRecordBL. Both showServiceEditView overloads set selectedServiceModel_ first, and that
 * pointer later decides whether confirming sends a change or a new record. The time of a new
 * record is kept nowhere but in labelDate_'s text: setDateText writes it and saveNewRecord parses
 * it back. build has to run before the card is shown, since the views are null until then. When
 * the server has accepted a save or change, the month is asked again.
 */
#include "app/records/ServiceRecordEditor.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/records/RecordTextView.h"
#include "app/records/ServiceDatePicker.h"
#include "app/records/ServiceRecordBL.h"
#include "app/records/ServiceRecordMonth.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIGestureRecognizer.h"

using namespace platform;

namespace {

// The day takes the first ten characters and the time follows after a space; the cut at position
// 10 in showServiceEditView depends on this layout.
constexpr const char* kDayAndTime = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kEnterServiceContent = "请输入服务内容";

// setDateText puts this before the time and saveNewRecord strips it again, so both must use the
// same text.
std::string datePrefix() { return TextConstants::time() + "："; }

// The thin grey frame of the card's date and text.
void frameField(UIView& field) {
    field.layer().cornerRadius = 2.5;
    field.layer().borderWidth = 0.5;
    field.layer().borderColor = ColorConstants::colorWithHexString("#e2e8ec");
}

}  // namespace

// std::make_shared cannot reach the private constructor, hence the plain new. The editor must be
// owned by a shared_ptr, because its handlers use weak_from_this.
std::shared_ptr<ServiceRecordEditor> ServiceRecordEditor::make() {
    return std::shared_ptr<ServiceRecordEditor>(new ServiceRecordEditor());
}

ServiceRecordEditor::ServiceRecordEditor() : picker_(ServiceDatePicker::make()) {}

// The views are made here and not in the constructor, because weak_from_this is still empty while
// the object is being constructed and the tap and button handlers would then never find the
// editor.
void ServiceRecordEditor::build(const std::shared_ptr<UIView>& screenView, Parts parts) {
    screenView_ = screenView;
    parts_ = std::move(parts);
    serviceEditWrapper_ = std::make_shared<UIView>();
    box_ = std::make_shared<UIView>();
    labelTitle_ = std::make_shared<HMLabel>(uifont::font1(), uicolor::color3());
    makeLabelDate();
    makeTextViewContent();
    buttonCancel_ = makeButton(TextConstants::cancel(), &ServiceRecordEditor::buttonCancelClickAction);
    buttonConfirm_ = makeButton(TextConstants::ok(), &ServiceRecordEditor::buttonConfirmClickAction);
}

void ServiceRecordEditor::makeLabelDate() {
    labelDate_ = std::make_shared<HMLabel>(uifont::font3(), uicolor::color3());
    frameField(*labelDate_);
    labelDate_->setPaddingLeft(10);
    // The label takes taps only while a new record is being entered: showNewRecord turns them on,
    // showRecord and closing turn them off. A change sends just the id and the text, so an
    // existing record's time cannot be picked.
    labelDate_->setUserInteractionEnabled(false);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    // The editor owns the label, so a strong capture in its tap handler would keep the two alive
    // through each other.
    tap->addTarget([weakSelf = weak_from_this()](UIGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->labelDateClickAction();
    });
    labelDate_->addGestureRecognizer(tap);
}

void ServiceRecordEditor::makeTextViewContent() {
    textViewContent_ = std::make_shared<RecordTextView>();
    textViewContent_->setFont(uifont::font3());
    textViewContent_->setTextColor(uicolor::color3());
    frameField(*textViewContent_);
    textViewContent_->setContentInset({5, 5, 0, 5});
}

std::shared_ptr<HMButton> ServiceRecordEditor::makeButton(const std::string& title,
                                                          void (ServiceRecordEditor::*action)()) {
    auto button = std::make_shared<HMButton>();
    button->setTitle(title);
    button->setTitleColor(uicolor::color3());
    button->titleLabel()->setFont(uifont::font2());
    // The action is a member pointer, so the same weakly bound handler serves both buttons.
    button->addTarget(UIControlEvents::TouchUpInside, [weakSelf = weak_from_this(), action] {
        if (auto self = weakSelf.lock()) ((*self).*action)();
    });
    return button;
}

void ServiceRecordEditor::showServiceEditView() {
    // A record left from an earlier opening would make the confirm button overwrite it instead of
    // adding a new one.
    selectedServiceModel_ = nullptr;
    showNewRecord(DateUtils::getCurrentTime(kDayAndTime));
    // The focus is requested last because a text view can only become first responder once it is
    // in the view hierarchy, and showNewRecord puts it there.
    textViewContent_->becomeFirstResponder();
}

void ServiceRecordEditor::showServiceEditView(const std::shared_ptr<ServiceModel>& record) {
    selectedServiceModel_ = record;
    if (record) {
        showRecord(*record);
        return;
    }
    std::string dateTime = DateUtils::getCurrentTime(kDayAndTime);
    auto month = parts_.month.lock();
    if (month && month->selectedDay()) {
        const auto& day = *month->selectedDay();
        // Joins the picked day with the current time of day. At "2024-06-20 14:30:05", substr(10)
        // gives " 14:30:05" with its leading space, so a picked 5 March 2024 starts at 14:30:05 on
        // that day.
        dateTime = records::dayKey(day.year, day.month, day.day) + dateTime.substr(10);
    }
    showNewRecord(dateTime);
}

// The views are reused between openings, so each field is set again here; otherwise the text of
// the previous record would still show.
void ServiceRecordEditor::showNewRecord(const std::string& dateTime) {
    labelTitle_->setText(TextConstants::serviceRecord());
    setDateText(dateTime);
    textViewContent_->setText("");
    labelDate_->setUserInteractionEnabled(true);
    initServiceEditView();
}

void ServiceRecordEditor::showRecord(const ServiceModel& record) {
    labelTitle_->setText(record.title.value_or(""));
    setDateText(record.date.value_or(""));
    textViewContent_->setText(record.content.value_or(""));
    labelDate_->setUserInteractionEnabled(false);
    initServiceEditView();
}

// For a new record the label is also the stored value. Its Chinese form has to match
// TextConstants::dateTimeFormatChinese(), or saveNewRecord gets no moment from it and sends
// nothing.
void ServiceRecordEditor::setDateText(const std::string& dateTime) {
    const std::string chinese = DateUtils::toChineseDateTime(dateTime);
    // A record's time that is not "yyyy-MM-dd HH:mm:ss" is shown as it came.
    labelDate_->setText(datePrefix() + (chinese.empty() ? dateTime : chinese));
}

void ServiceRecordEditor::initServiceEditView() {
    auto root = screenView_.lock();
    serviceEditWrapper_->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT()));
    serviceEditWrapper_->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    root->addSubview(serviceEditWrapper_);

    box_->setBackgroundColor(uicolor::color2());
    box_->layer().cornerRadius = 2.5;
    // Centres a card 300 high in the content height, with 15 free on either side: a content height
    // of 600 puts its top at 150.
    box_->setFrame(CGRectMake(15, (Constants::CONTENT_HEIGHT() - 300) * 0.5, Constants::SCREEN_WIDTH() - 30, 300));
    serviceEditWrapper_->addSubview(box_);
    layOutCard();
}

void ServiceRecordEditor::layOutCard() {
    // Adds the view before constraining it, so that it and the card's anchors share a hierarchy.
    // The old constraints are removed because the layout runs at each opening and they would
    // otherwise pile up.
    auto place = [this](const std::shared_ptr<UIView>& view) -> LayoutConstraints& {
        box_->addSubview(view);
        view->constraints().removeAll();
        return view->constraints();
    };
    // From top to bottom the rows use 20+20 for the title, 15+34 for the date, 10+130 for the text
    // and 27+25 for the buttons. That is 281 of the card's 300, so a taller row needs a taller
    // card in initServiceEditView.
    place(labelTitle_).top(box_->topAnchor(), 20).left(box_->leftAnchor(), 15).right(box_->rightAnchor(), -15).height(20);
    place(labelDate_)
        .top(labelTitle_->bottomAnchor(), 15)
        .left(box_->leftAnchor(), 15)
        .right(box_->rightAnchor(), -15)
        .height(34);
    place(textViewContent_)
        .top(labelDate_->bottomAnchor(), 10)
        .left(box_->leftAnchor(), 15)
        .right(box_->rightAnchor(), -15)
        .height(130);
    // Splits the width left by two buttons of 60 into three equal gaps. On a screen 375 wide the
    // card is 345 and the gap 75: cancel spans 75 to 135, confirm 210 to 270.
    const double margin = (Constants::SCREEN_WIDTH() - 30 - 120) / 3;
    place(buttonCancel_).top(textViewContent_->bottomAnchor(), 27).left(box_->leftAnchor(), margin).width(60).height(25);
    place(buttonConfirm_)
        .top(textViewContent_->bottomAnchor(), 27)
        .right(box_->rightAnchor(), -margin)
        .width(60)
        .height(25);
}

// Takes the card off the screen but keeps the views, their text and selectedServiceModel_, so
// buttonConfirmClickAction can still read them afterwards.
void ServiceRecordEditor::closeServiceEditView() {
    textViewContent_->resignFirstResponder();
    serviceEditWrapper_->removeFromSuperview();
    labelDate_->setUserInteractionEnabled(false);
}

void ServiceRecordEditor::buttonCancelClickAction() { closeServiceEditView(); }

void ServiceRecordEditor::buttonConfirmClickAction() {
    closeServiceEditView();
    const std::string text = textViewContent_->text();
    // The record is the object the caller passed in, not a copy, so its holder sees the new text
    // before the server has answered.
    if (selectedServiceModel_) {
        // A change is not checked: an empty text is sent too.
        selectedServiceModel_->content = text;
        parts_.serviceRecordBL->updateServiceModel(selectedServiceModel_->id.value_or(""), text);
        return;
    }
    saveNewRecord(text);
}

void ServiceRecordEditor::saveNewRecord(const std::string& text) {
    if (text.empty()) {
        AlertView::showMessage(kEnterServiceContent);
        return;
    }
    std::string shown = labelDate_->text();
    // Both the prefix and the erase count bytes, so the multi-byte Chinese characters are removed
    // whole.
    if (shown.starts_with(datePrefix())) shown.erase(0, datePrefix().size());
    auto moment = DateUtils::dateFromString(shown, TextConstants::dateTimeFormatChinese());
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    auto userId = UserInfo::sharedInstance().userId();
    // A new record goes out only with a readable time, a current patient and a signed-in user; if
    // one is missing, nothing is sent.
    if (!moment || !patientId || !userId) return;
    // The time changes format on its way out: a moment picked as "2024-06-20 14:30:05" is sent as
    // "20240620143005".
    parts_.serviceRecordBL->saveServiceModel(*patientId, *userId, text,
                                             DateUtils::stringFromDate(*moment, "yyyyMMddHHmmss"));
}

void ServiceRecordEditor::saveServiceModelFinished() {
    // This also closes a card opened again while the save was on its way.
    closeServiceEditView();
    reloadMonth();
}

// Unlike after a save, the card is not closed here, so one opened in the meantime stays.
void ServiceRecordEditor::updateServiceModelFinished() { reloadMonth(); }

// Keeps the window on the same month. The reply clears the picked day, so the list returns to the
// whole month.
void ServiceRecordEditor::reloadMonth() const {
    auto month = parts_.month.lock();
    if (!month) return;
    month->reloadDataServicesModel(0);
    month->request();
}

void ServiceRecordEditor::labelDateClickAction() {
    textViewContent_->resignFirstResponder();
    // The picked date returns through setDateText in the same format as the initial time, so
    // saveNewRecord reads both alike.
    picker_->show(screenView_.lock(), [weakSelf = weak_from_this()](UIDatePicker::Date picked) {
        if (auto self = weakSelf.lock()) self->setDateText(DateUtils::stringFromDate(picked, kDayAndTime));
    });
}
