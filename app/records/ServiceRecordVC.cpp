#include "app/records/ServiceRecordVC.h"

#include "app/core/models/MemberModels.h"
#include "app/records/RecordOwner.h"
#include "app/records/ServiceCell.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarController.h"

using namespace platform;
using records::CalendarDate;
using records::CalendarDayView;

namespace {

constexpr double kMarkColorInset = 26.5;

// The mark of a day with records (the blue disc with the day's number), which
// the terminal shows as "mark ●" before the number.
class RecordDayMark : public UIView {
public:
    using UIView::UIView;
    std::string screenKind() const override { return "mark"; }
    std::string screenText() const override { return "●"; }
    std::string typeName() const override { return "RecordDayMark"; }
};

CalendarDate monthOfWindow(const records::ServiceWindow& window) {
    const std::string& start = window.startDate;
    return {std::stoi(start.substr(0, 4)), std::stoi(start.substr(4, 2)), 1};
}

}  // namespace

void ServiceRecordVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    std::weak_ptr<ServiceRecordVC> weakSelf = selfAs<ServiceRecordVC>();
    addRightBarButtonItem(TextConstants::add(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->showServiceEditView();
    });
    setNavTitle(TextConstants::serviceRecord());
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    view()->setBackgroundColor(ColorConstants::color2());
    window = records::ServiceWindow::ofMonth(DateUtils::getCurrentTime());
    initCalenderView();
    initTableServiceView();
    makeServiceEditViews();
    serviceRecordBL = records::ServiceRecordBL::make();
    serviceRecordBL->setDelegate(selfAs<ServiceRecordVC>());
    requestMonth();
    calendarView->setCalendarDelegate(selfAs<ServiceRecordVC>());
    menuView->setMenuDelegate(selfAs<ServiceRecordVC>());
}

void ServiceRecordVC::initCalenderView() {
    auto root = view();
    std::weak_ptr<ServiceRecordVC> weakSelf = selfAs<ServiceRecordVC>();
    const CalendarDate month = monthOfWindow(window);

    monthLabel = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    monthLabel->setTextAlignment(NSTextAlignment::Center);
    monthLabel->setBackgroundColor(ColorConstants::color2());
    monthLabel->setText(records::monthTitle(month.year, month.month));
    root->addSubview(monthLabel);
    monthLabel->constraints().top(root->topAnchor(), 20).left(root->leftAnchor()).width(Constants::SCREEN_WIDTH());

    auto arrow = [&](const char* imageName, void (ServiceRecordVC::*action)()) {
        auto button = std::make_shared<HMButton>();
        button->setImage(UIImage::imageNamed(imageName));
        button->setImageEdgeInsets({20, 0, 0, 0});
        button->addTarget(UIControlEvents::TouchUpInside, [weakSelf, action] {
            if (auto self = weakSelf.lock()) ((*self).*action)();
        });
        root->addSubview(button);
        button->constraints().top(root->topAnchor()).width(28).height(33);
        return button;
    };
    buttonPreMonth = arrow("IcCalenderLeftArrow", &ServiceRecordVC::buttonPreMonthClickAction);
    buttonPreMonth->constraints().left(root->leftAnchor());
    buttonNextMonth = arrow("IcCalenderRightArrow", &ServiceRecordVC::buttonNextMonthClickAction);
    buttonNextMonth->constraints().right(root->rightAnchor());

    menuView = std::make_shared<records::CalendarMenuView>();
    menuView->setBackgroundColor(ColorConstants::color2());
    root->addSubview(menuView);
    menuView->constraints()
        .top(monthLabel->bottomAnchor(), 15)
        .left(root->leftAnchor(), 25)
        .right(root->rightAnchor(), -25)
        .height(20);

    calendarView = records::CalendarView::make(month);
    calendarView->setBackgroundColor(ColorConstants::color2());
    root->addSubview(calendarView);
    calendarView->constraints()
        .top(menuView->bottomAnchor())
        .left(root->leftAnchor(), 25)
        .right(root->rightAnchor(), -25)
        .height(205);

    auto gap = std::make_shared<UIView>();
    gap->setBackgroundColor(ColorConstants::colorBg());
    root->addSubview(gap);
    gap->constraints().top(calendarView->bottomAnchor()).left(root->leftAnchor()).right(root->rightAnchor()).height(15);
}

void ServiceRecordVC::initTableServiceView() {
    auto root = view();
    tableService = std::make_shared<UITableView>(
        CGRectMake(0, 179, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT() - 243), UITableViewStyle::Plain);
    tableService->setDataSource(selfAs<ServiceRecordVC>());
    tableService->setTableDelegate(selfAs<ServiceRecordVC>());
    tableService->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableService->setBackgroundColor(ColorConstants::colorBg());
    tableService->registerClass(ServiceCell::kReuseIdentifier, [](const std::string& identifier) {
        return std::make_shared<ServiceCell>(UITableViewCellStyle::Default, identifier);
    });
    root->addSubview(tableService);
    tableService->constraints()
        .top(calendarView->bottomAnchor(), 15)
        .left(root->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .bottom(root->bottomAnchor());
}

void ServiceRecordVC::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    calendarView->commitCalendarViewUpdate();
    menuView->commitMenuViewUpdate();
}

void ServiceRecordVC::requestMonth() {
    auto owner = records::RecordOwner::current();
    if (!owner) {
        // Nothing can be asked: the month stays empty and the arrows usable.
        enableArrows();
        return;
    }
    serviceRecordBL->getServicesModel(owner->patientId, owner->userId, window);
}

void ServiceRecordVC::getServicesModelFinished(const std::shared_ptr<ServicesModel>& services,
                                               const records::ServiceWindow& replyWindow) {
    if (replyWindow != window) return;  // a late reply for a month no longer shown
    selectedDay.reset();
    dataService.clear();
    servicesModel = services;
    for (const std::string& day : services->dateList) {
        if (!services->servicesDict) break;
        auto records = services->servicesDict->find(day);
        if (records == services->servicesDict->end()) continue;
        dataService.insert(dataService.end(), records->second.begin(), records->second.end());
    }
    calendarView->refreshPresentedMonth();
    tableService->reloadData();
    std::weak_ptr<ServiceRecordVC> weakSelf = selfAs<ServiceRecordVC>();
    MainLoop::shared().postAfter(1, [weakSelf] {
        if (auto self = weakSelf.lock()) self->enableArrows();
    });
}

void ServiceRecordVC::getServicesModelFailed(const ReplyFailure&, const records::ServiceWindow& replyWindow) {
    if (replyWindow != window) return;
    forgetMonth();
    calendarView->refreshPresentedMonth();
    enableArrows();
}

void ServiceRecordVC::enableArrows() {
    buttonNextMonth->setEnabled(true);
    buttonPreMonth->setEnabled(true);
}

void ServiceRecordVC::forgetMonth() {
    servicesModel.reset();
    selectedDay.reset();
    dataService.clear();
    tableService->reloadData();
}

void ServiceRecordVC::reloadDataServicesModel(int months) { window = window.moved(months); }

void ServiceRecordVC::buttonPreMonthClickAction() {
    buttonPreMonth->setEnabled(false);
    buttonNextMonth->setEnabled(false);
    forgetMonth();
    calendarView->loadPreviousPage();
    reloadDataServicesModel(-1);
    requestMonth();
}

void ServiceRecordVC::buttonNextMonthClickAction() {
    buttonPreMonth->setEnabled(false);
    buttonNextMonth->setEnabled(false);
    forgetMonth();
    calendarView->loadNextPage();
    reloadDataServicesModel(1);
    requestMonth();
}

void ServiceRecordVC::didShowNextMonth() {
    forgetMonth();
    calendarView->refreshPresentedMonth();
    reloadDataServicesModel(1);
    requestMonth();
}

void ServiceRecordVC::didShowPreviousMonth() {
    forgetMonth();
    calendarView->refreshPresentedMonth();
    reloadDataServicesModel(-1);
    requestMonth();
}

bool ServiceRecordVC::shouldMarkDay(CalendarDayView& day) {
    if (!servicesModel || !day.date) return false;
    // The year is not compared: the reply holds one month.
    for (const std::string& entry : servicesModel->dateList) {
        if (records::getDay(entry) == day.date->day && records::getMonth(entry) == day.date->month) return true;
    }
    return false;
}

std::shared_ptr<UIView> ServiceRecordVC::markViewForDay(CalendarDayView& day) {
    day.dayLabel->setTextColor(records::CalendarView::highlightedTextColor());
    day.dayLabel->setFont(records::CalendarView::highlightedFont());
    auto mark = std::make_shared<RecordDayMark>(day.bounds());
    const double diameter = mark->frame().width() - (day.bounds().width() - kMarkColorInset) - 7;
    auto circle = std::make_shared<UIView>(CGRectMake((mark->frame().width() - diameter) / 2,
                                                      (mark->frame().height() - diameter) / 2, diameter, diameter));
    circle->setBackgroundColor(ColorConstants::colorWithHexString("#2ac4fb"));
    circle->layer().cornerRadius = diameter / 2;
    mark->addSubview(circle);
    if (day.date) {
        auto number = std::make_shared<UILabel>(day.bounds());
        number->setText(std::to_string(day.date->day));
        number->setTextAlignment(NSTextAlignment::Center);
        number->setTextColor(records::CalendarView::highlightedTextColor());
        number->setFont(records::CalendarView::highlightedFont());
        mark->addSubview(number);
    }
    return mark;
}

void ServiceRecordVC::didSelectDay(CalendarDayView& day) {
    Log::info("didSelectDayView");
    selectedDay = day.date;
    dataService.clear();
    if (day.date) {
        const std::string key = records::dayKey(day.date->year, day.date->month, day.date->day);
        Log::info(key);
        if (servicesModel && servicesModel->servicesDict) {
            auto records = servicesModel->servicesDict->find(key);
            if (records != servicesModel->servicesDict->end())
                dataService.insert(dataService.end(), records->second.begin(), records->second.end());
        }
    }
    tableService->reloadData();
}

void ServiceRecordVC::presentedDateUpdated(CalendarDate date) {
    const std::string title = records::monthTitle(date.year, date.month);
    if (monthLabel->text() == title || !animationFinished) return;
    changeMonthTitle(title);
}

void ServiceRecordVC::changeMonthTitle(const std::string& title) {
    auto root = view();
    auto label = std::make_shared<UILabel>();
    label->setTextColor(monthLabel->textColor());
    label->setFont(monthLabel->font());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setText(title);
    label->sizeToFit();
    label->setAlpha(0);
    label->setCenter(monthLabel->center());
    label->setTransform(CGAffineTransform::makeScale(1, 0.1));
    const auto& siblings = root->subviews();
    const auto at = std::find(siblings.begin(), siblings.end(), monthLabel);
    root->insertSubview(label, static_cast<std::size_t>(at - siblings.begin()) + 1);
    animationFinished = false;
    std::weak_ptr<ServiceRecordVC> weakSelf = selfAs<ServiceRecordVC>();
    UIView::animateWithDuration(
        0.35,
        [this, label] {
            monthLabel->setTransform(CGAffineTransform::makeScale(1, 0.1));
            monthLabel->setAlpha(0);
            label->setAlpha(1);
            label->setTransform(CGAffineTransform::identity());
        },
        [weakSelf, label](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->animationFinished = true;
            self->monthLabel->setText(label->text());
            self->monthLabel->setTransform(CGAffineTransform::identity());
            self->monthLabel->setAlpha(1);
            label->removeFromSuperview();
            // A month presented while the title moved gets its title now.
            self->presentedDateUpdated(self->calendarView->presentedDate());
        });
}

std::vector<std::string> ServiceRecordVC::weekdaySymbols() { return TextConstants::weekdayNames(); }

int ServiceRecordVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataService.size()) + 1; }

std::shared_ptr<UITableViewCell> ServiceRecordVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<ServiceCell>(table.dequeueReusableCellWithIdentifier(ServiceCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<ServiceCell>(UITableViewCellStyle::Default, ServiceCell::kReuseIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->configureCell(row < dataService.size() ? dataService[row].get() : nullptr);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<CGFloat> ServiceRecordVC::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataService.size()) return 60;
    return cellHeight(dataService[row]->content.value_or(""));
}

double ServiceRecordVC::cellHeight(const std::string& content) {
    return String::textSize(content, *uifont::font4(), {300, 1000}).height + 102;
}

void ServiceRecordVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataService.size()) {
        Log::info("add row " + std::to_string(indexPath.row));
        showServiceEditView(nullptr);
        return;
    }
    showServiceEditView(dataService[row]);
}
