/*
 * Shows the meter catalogue as a table and decides where a tapped row leads. Each appearance with
 * a current patient asks DeviceBL for the list; the reply arrives in listDeviceFinished, replaces
 * dataDevice and reloads the table, which takes its rows from there. Until the first reply the
 * table is empty. A tap on a bound meter opens BindDeviceVC, a tap on an unbound one
 * DeviceDetailVC, unless another meter of the same kind is bound.
 */
#include "app/devices/DeviceListVC.h"

#include "app/core/MemberInfo.h"
#include "app/devices/BindDeviceVC.h"
#include "app/devices/DeviceCell.h"
#include "app/devices/DeviceDetailVC.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

namespace {

const char* const kCellIdentifier = "DeviceCell";

}  // namespace

void DeviceListVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::selectDevice());
    hideTabBar();
    // viewWillAppear uses deviceBL without a check, so it has to exist before the first
    // appearance.
    deviceBL = devices::DeviceBL::make();
    initView();
}

void DeviceListVC::initView() {
    tableView = std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain);
    tableView->setDataSource(selfAs<DeviceListVC>());
    tableView->setTableDelegate(selfAs<DeviceListVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->registerClass(kCellIdentifier, [](const std::string& identifier) {
        return DeviceCell::make(UITableViewCellStyle::Default, identifier);
    });
    tableView->setBackgroundColor(ColorConstants::colorBg());
    tableView->setShowsVerticalScrollIndicator(false);
    auto root = view();
    root->addSubview(tableView);
    tableView->constraints()
        .width(Constants::SCREEN_WIDTH())
        .height(Constants::CONTENT_HEIGHT())
        .top(root->topAnchor())
        .left(root->leftAnchor());
}

void DeviceListVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    deviceBL->setDelegate(selfAs<DeviceListVC>());
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    // Asking on each appearance picks up a binding made or removed on a pushed screen. Without a
    // current patient nothing is requested and the rows shown before stay.
    if (patientId && !patientId->empty()) deviceBL->listDevice(*patientId);
}

void DeviceListVC::listDeviceFinished(const ModelList<DeviceModel>& catalogue) {
    dataDevice = catalogue;
    tableView->reloadData();
}

// The row number is the only link to the type code, so dataDevice must keep the catalogue's order.
std::string DeviceListVC::getDeviceType(NSIndexPath indexPath) { return devices::deviceTypeOfRow(indexPath.row); }

int DeviceListVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataDevice.size()); }

std::shared_ptr<UITableViewCell> DeviceListVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<DeviceCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = DeviceCell::make(UITableViewCellStyle::Default, kCellIdentifier);
    cell->configureCell(*dataDevice.at(static_cast<std::size_t>(indexPath.row)));
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<CGFloat> DeviceListVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) {
    return DeviceCell::kRowHeight;
}

void DeviceListVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataDevice.size()) return;
    const auto& device = dataDevice[row];
    const std::string deviceType = getDeviceType(indexPath);
    if (device->isbind) {
        auto bind = std::make_shared<BindDeviceVC>();
        bind->deviceType = deviceType;
        // A copy, so that later changes to the pushed screen's device and to this list do not
        // affect each other.
        bind->deviceModel = std::make_shared<DeviceModel>(*device);
        pushTo(bind);
        return;
    }
    const bool bloodPressure = row < 2;
    for (std::size_t other = 0; other < dataDevice.size(); ++other) {
        // Only another bound row of the same kind blocks: with row 0 bound, tapping row 1 shows
        // the alert, but tapping row 2 goes on, since (0 < 2) differs from bloodPressure.
        if (other == row || (other < 2) != bloodPressure || !dataDevice[other]->isbind) continue;
        AlertView::showAlert(bloodPressure ? TextConstants::oneBpDevicePerUser() : TextConstants::oneBsDevicePerUser());
        return;
    }
    auto detail = std::make_shared<DeviceDetailVC>();
    detail->deviceType = deviceType;
    pushTo(detail);
}
