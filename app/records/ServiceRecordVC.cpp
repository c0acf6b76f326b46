/*
 * Puts the service record screen together and passes calls between its parts. The constructor
 * makes the parts, and viewDidLoad gives them their views and the shared serviceRecordBL. Replies
 * come back to the screen as delegate and go on to the month or the editor. The public references
 * show the parts' current state without copying it.
 */
#include "app/records/ServiceRecordVC.h"

#include "app/records/ServiceCalendar.h"
#include "app/records/ServiceDatePicker.h"
#include "app/records/ServiceRecordEditor.h"
#include "app/records/ServiceRecordList.h"
#include "app/records/ServiceRecordMonth.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace {

// The list gets only a weak hold on the editor, so its callback does not extend the editor's life.
// A null record passes through and opens a new one.
std::shared_ptr<ServiceRecordList> listOpening(const std::weak_ptr<ServiceRecordEditor>& editor) {
    return std::make_shared<ServiceRecordList>([editor](const std::shared_ptr<ServiceModel>& record) {
        if (auto opened = editor.lock()) opened->showServiceEditView(record);
    });
}

}  // namespace

// Members are initialised in the order the class declares them, so editor_ exists when listOpening
// reads it and the parts exist before the references bind. A reference to an editor or list view
// follows the part's own pointer, so it shows the view once that is built.
ServiceRecordVC::ServiceRecordVC()
    : month_(std::make_shared<ServiceRecordMonth>()),
      calendar_(std::make_shared<ServiceCalendar>()),
      editor_(ServiceRecordEditor::make()),
      list_(listOpening(editor_)),
      startDate(month_->window().startDate),
      endDate(month_->window().endDate),
      servicesModel(month_->servicesModel()),
      selectedDay(month_->selectedDay()),
      monthLabel(calendar_->monthLabel()),
      menuView(calendar_->menuView()),
      calendarView(calendar_->calendarView()),
      animationFinished(calendar_->animationFinished()),
      buttonPreMonth(calendar_->buttonPreMonth()),
      buttonNextMonth(calendar_->buttonNextMonth()),
      tableService(list_->tableService()),
      dataService(list_->dataService()),
      selectedServiceModel(editor_->selectedServiceModel()),
      labelTitle(editor_->labelTitle()),
      labelDate(editor_->labelDate()),
      textViewContent(editor_->textViewContent()),
      buttonCancel(editor_->buttonCancel()),
      buttonConfirm(editor_->buttonConfirm()),
      datePicker(editor_->datePicker()->datePicker()),
      toolBar(editor_->datePicker()->toolBar()) {}

ServiceRecordVC::~ServiceRecordVC() = default;

void ServiceRecordVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    addRightBarButtonItem(TextConstants::add(), [editor = std::weak_ptr(editor_)] {
        if (auto opened = editor.lock()) opened->showServiceEditView();
    });
    serviceRecordBL = records::ServiceRecordBL::make();
    // The window has to be set before initView, which starts the calendar at month_->firstDay().
    month_->showMonthOf(DateUtils::getCurrentTime(), {serviceRecordBL, calendar_, list_});
    initView();
    editor_->build(view(), {serviceRecordBL, month_});
    // The delegate is set and the views are built before the first request, so its reply finds a
    // receiver and a table to fill.
    serviceRecordBL->setDelegate(selfAs<ServiceRecordVC>());
    month_->request();
}

void ServiceRecordVC::initView() {
    setNavTitle(TextConstants::serviceRecord());
    hideTabBar();
    view()->setBackgroundColor(ColorConstants::color2());
    calendar_->initCalenderView(view(), month_->firstDay(), month_);
    // The calendar comes first because the table is anchored to the bottom of its view.
    list_->initTableServiceView(*view(), *calendar_->calendarView());
}

void ServiceRecordVC::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    calendar_->commitUpdate();
}

void ServiceRecordVC::getServicesModelFinished(const std::shared_ptr<ServicesModel>& services) {
    month_->getServicesModelFinished(services);
}

void ServiceRecordVC::saveServiceModelFinished() { editor_->saveServiceModelFinished(); }

void ServiceRecordVC::updateServiceModelFinished() { editor_->updateServiceModelFinished(); }

std::shared_ptr<UITableViewCell> ServiceRecordVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    // The table has the list as its data source, so this and the height method below only forward
    // direct calls on the screen.
    return list_->cellForRowAtIndexPath(table, indexPath);
}

std::optional<CGFloat> ServiceRecordVC::heightForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    return list_->heightForRowAtIndexPath(table, indexPath);
}

double ServiceRecordVC::cellHeight(const std::string& content) { return ServiceRecordList::cellHeight(content); }

// Also false before the view has loaded, as the editor has no card until build.
bool ServiceRecordVC::isEditing() const { return editor_->isEditing(); }
