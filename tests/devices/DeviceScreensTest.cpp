// The network meters over HTTPS to the sandbox: the catalogue and its bound
// state, the device list with and without meters and its one-meter-per-kind
// rule, binding by typing (success, 4410, 4420, another code, an empty
// field), unbinding the number the field shows, the detail pages, back after
// a bind, and replies that reach the business logic that asked.

#include "app/core/BaseEngine.h"
#include "app/devices/BindDeviceVC.h"
#include "app/devices/DeviceCell.h"
#include "app/devices/DeviceDetailVC.h"
#include "app/devices/DeviceListVC.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/LoadingView.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/devices/DevicesAppTest.h"
#include "tests/support/app/OverlayTimeOut.h"

namespace devicestest {

namespace {

using devices::DeviceBL;

// setDeviceModel() takes no arguments and works from what the object already holds, so the number
// and the type are set before the call.
std::shared_ptr<DeviceModel> meter(const std::string& imei, std::int64_t type) {
    auto device = std::make_shared<DeviceModel>();
    device->imei = imei;
    device->type = type;
    device->setDeviceModel();
    return device;
}

// "model/imei/bound" of each catalogue entry.
std::vector<std::string> entries(const ModelList<DeviceModel>& catalogue) {
    // An absent number and an empty one both come out as "", so a free entry reads "BL-B918//free"
    // either way.
    std::vector<std::string> found;
    for (const auto& entry : catalogue)
        found.push_back(entry->model.value_or("") + "/" + entry->imei.value_or("") + "/" +
                        (entry->isbind ? "bound" : "free"));
    return found;
}

// Merging puts each bound meter on the catalogue entry of its model. Among type 1 numbers,
// "08612345678901" lands on BL-B918, while "8612345", without the leading 0, lands on 2005-3. A
// type 2 number lands on G-427G whatever its form, as "S/N123" shows. A meter of type 3 or with an
// empty number marks nothing. Of two meters for the same entry the later one stays, so A1 and A2
// leave A2.
TEST(DeviceCatalogueTest, TheCatalogueAndItsBoundState) {
    auto fresh = DeviceBL::listSystemDevice();
    EXPECT_EQ(entries(fresh), (std::vector<std::string>{"BL-B918//free", "2005-3//free", "G-427G//free"}));
    EXPECT_EQ(fresh[0]->name, "无线智能血压计");
    EXPECT_EQ(fresh[2]->name, "无线智能血糖仪");
    EXPECT_EQ(fresh[1]->imgName, "BiolandBPDevice");

    struct Case {
        ModelList<DeviceModel> meters;
        std::vector<std::string> expected;
    };
    for (const Case& c : {
             Case{{meter("08612345678901", 1)}, {"BL-B918/08612345678901/bound", "2005-3//free", "G-427G//free"}},
             Case{{meter("8612345", 1), meter("S/N123", 2)},
                  {"BL-B918//free", "2005-3/8612345/bound", "G-427G/S/N123/bound"}},
             Case{{meter("4270000001", 3), meter("", 2)}, {"BL-B918//free", "2005-3//free", "G-427G//free"}},
             Case{{meter("A1", 2), meter("A2", 2)}, {"BL-B918//free", "2005-3//free", "G-427G/A2/bound"}},
         }) {
        EXPECT_EQ(entries(DeviceBL::mergeBound(c.meters)), c.expected);
    }
    EXPECT_EQ(devices::deviceTypeOfRow(2), "BiolandBg");
    // The catalogue has rows 0 to 2; a row past its end gives an empty type instead of failing.
    EXPECT_EQ(devices::deviceTypeOfRow(3), "");
    EXPECT_EQ(devices::kindOfDeviceType("BiolandBp"), 1);
    // A device type that is not known counts as kind 2, the glucose kind.
    EXPECT_EQ(devices::kindOfDeviceType("Other"), 2);
}

class DeviceScreensTest : public DevicesAppTest {
protected:
    // Makes a new list screen on each call, so a patient changed in the defaults beforehand takes
    // effect. The wait lets dataDevice fill before the caller reads it. A failed ASSERT here
    // leaves only this helper, and the calling test runs on.
    void openList() {
        list = NavigationRegistry::shared().makeAs<DeviceListVC>("DeviceListVC");
        ASSERT_TRUE(list);
        open(list);
        ASSERT_TRUE(waitForReplies());
    }
    // Reads the cells the table really builds, not the model behind them, so a wrong label or a
    // missing badge shows up in the comparison.
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        for (std::size_t row = 0; row < list->dataDevice.size(); ++row) {
            auto cell = std::dynamic_pointer_cast<DeviceCell>(list->tableView->cellForRowAtIndexPath(
                platform::NSIndexPath::indexPathForRow(static_cast<int>(row), 0)));
            // A row without a DeviceCell is left out, so the result gets shorter and later rows
            // move up; a comparison of the whole vector catches that.
            if (!cell) continue;
            // The badge counts only while its view is attached to a parent; a backView that merely
            // exists does not mark the row as bound.
            const bool badge = cell->backView && cell->backView->superview();
            shown.push_back(cell->labelModel->text() + " " + cell->labelName->text() + (badge ? " 已绑" : ""));
        }
        return shown;
    }
    void tapRow(int row) { driver.selectRow(list->tableView, platform::NSIndexPath::indexPathForRow(row, 0)); }
    // Looks at the top screen anew on each call and gives null when that is another screen, so
    // tests assert it before they use the result.
    std::shared_ptr<BindDeviceVC> bindScreen() { return std::dynamic_pointer_cast<BindDeviceVC>(topScreen()); }
    // Asks the sandbox's database directly, so a bind or unbind is proved at the server and not
    // just on the screen. The ordering by number gives the vectors a fixed order to compare.
    std::vector<std::string> boundMeters(const std::string& patientId) {
        std::vector<std::string> found;
        for (const auto& row :
             sandboxRows("SELECT imei FROM gprs_meters WHERE patient_id = '" + patientId + "' ORDER BY imei"))
            found.push_back(row.text("imei"));
        return found;
    }
    // From the list's glucose row through the detail pages to the bind screen.
    void openBindForGlucoseMeter() {
        // Patient 30001 has no glucose meter, so row 2 leads to the detail page; a row that is
        // already bound would open the bind screen directly.
        openList();
        tapRow(2);
        ASSERT_TRUE(std::dynamic_pointer_cast<DeviceDetailVC>(topScreen()));
        driver.tap("立即绑定");
        ASSERT_TRUE(bindScreen());
    }
    // Needs the bind screen on top and its button reading "绑定", so it cannot be used once a meter
    // is bound. The field is cleared first because a refused number stays in it. On return the
    // reply has been handled and the outcome can be checked.
    void bindTyped(const std::string& number) {
        driver.clearText(bindScreen()->textFieldImei);
        driver.typeText(bindScreen()->textFieldImei, number);
        driver.tap("绑定");
        ASSERT_TRUE(waitForReplies());
    }

    std::shared_ptr<DeviceListVC> list;
};

TEST_F(DeviceScreensTest, AMemberWithABoundMeterAndOneWithout) {
    openList();
    EXPECT_EQ(rows(), (std::vector<std::string>{"BL-B918 无线智能血压计", "2005-3 无线智能血压计 已绑",
                                                "G-427G 无线智能血糖仪"}));
    EXPECT_EQ(list->dataDevice[1]->imei, "2005300001");
    driver.back();

    // The list shows the meters of memberCurrentPatientId; patient 30002 has none, so the same
    // three rows come without a badge.
    platform::NSUserDefaults::standardUserDefaults().setString("30002", "memberCurrentPatientId");
    openList();
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"BL-B918 无线智能血压计", "2005-3 无线智能血压计", "G-427G 无线智能血糖仪"}));
    driver.back();

    platform::NSUserDefaults::standardUserDefaults().removeObjectForKey("memberCurrentPatientId");
    openList();
    // Without a current patient even the free catalogue entries are missing, unlike for a patient
    // who has no meters.
    EXPECT_TRUE(list->dataDevice.empty());
}

TEST_F(DeviceScreensTest, OneMeterOfAKind) {
    openList();
    // BL-B918 in row 0 is itself free, but the bound 2005-3 in row 1 is also a blood pressure
    // meter, and that is enough to stop the tap.
    tapRow(0);
    EXPECT_TRUE(driver.isShowing("一个用户只能绑定一台血压计设备"));
    EXPECT_EQ(topScreen(), list);
    driver.chooseAlertButton("确定");
    tapRow(2);
    auto detail = std::dynamic_pointer_cast<DeviceDetailVC>(topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->deviceType, "BiolandBg");
}

TEST_F(DeviceScreensTest, BindingByTypingThenBackToTheList) {
    openBindForGlucoseMeter();
    EXPECT_TRUE(
        driver.isShowing("如果您已经拥有一台VeltronaGPRS血糖仪，设备号位于外包装背面右下角，第一个S/N开头十位编码。"));
    driver.tap("绑定");
    EXPECT_TRUE(driver.isShowing("请输入设备号"));
    driver.chooseAlertButton("确定");

    bindTyped("4270009999");
    EXPECT_TRUE(driver.isShowing("绑定失败，未找到该设备。"));
    driver.chooseAlertButton("确定");
    bindTyped("4270000003");
    EXPECT_TRUE(driver.isShowing("绑定失败，设备已经被绑定过。"));
    driver.chooseAlertButton("确定");
    // Neither refusal sets deviceModel, so the screen stays in its binding state and takes the
    // next number.
    EXPECT_FALSE(bindScreen()->deviceModel);

    bindTyped("4270000001");
    EXPECT_TRUE(driver.isShowing("绑定成功。"));
    driver.chooseAlertButton("确定");
    EXPECT_TRUE(driver.isShowing("解除绑定"));
    ASSERT_TRUE(bindScreen()->deviceModel) << "an empty record: the field keeps the number to unbind";
    // The bound state hangs on the record being present, not on its contents: every field still
    // has its default value.
    EXPECT_EQ(*bindScreen()->deviceModel, DeviceModel{});
    EXPECT_EQ(bindScreen()->textFieldImei->text(), "4270000001");
    EXPECT_EQ(boundMeters("30001"), (std::vector<std::string>{"2005300001", "4270000001"}));

    driver.back();
    EXPECT_EQ(topScreen(), list);
    // Coming back makes the same list ask again; reading the rows before that reply would still
    // show the glucose meter as free.
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rows()[2], "G-427G 无线智能血糖仪 已绑");
}

// A bind reply with a code of its own passes no error table: the overlay
// goes, and nothing is said.
TEST_F(DeviceScreensTest, ARefusedBindWithAnotherCodeShowsNothing) {
    openBindForGlucoseMeter();
    // Type 2 with a patient of another store: the sandbox answers 403.
    platform::NSUserDefaults::standardUserDefaults().setString("30004", "memberInfoPatientId1");
    // The patient was changed after the screen opened, and only under memberInfoPatientId1. The
    // bind takes its patient from that key when it is sent, while the list goes by
    // memberCurrentPatientId.
    bindTyped("4270000001");
    EXPECT_FALSE(driver.isShowing(std::string(*BaseEngine::errorText(403)))) << driver.screenText();
    EXPECT_FALSE(driver.isShowing("绑定失败")) << driver.screenText();
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing());
    EXPECT_FALSE(bindScreen()->deviceModel);
    EXPECT_TRUE(driver.isShowing("绑定"));
}

// Without a connection: the toast, the loading overlay until its own
// time-out, and then the screen takes a tap again.
TEST_F(DeviceScreensTest, ALostBindLeavesTheOverlayToItsTimeOutAndThenTakesTheNextTap) {
    openBindForGlucoseMeter();
    // The server goes only now, because opening the list on the way to this screen needs its
    // replies.
    server.reset();
    bindTyped("4270000001");
    EXPECT_TRUE(driver.isShowing("网络错误"));
    EXPECT_TRUE(testsupport::overlayStaysUntilItsTimeOut(driver));
    driver.tap("绑定");
    ASSERT_TRUE(waitForReplies());
    // No server is left to record a second request, so the overlay coming back is the evidence
    // that the tap was taken.
    EXPECT_TRUE(LoadingView::shareInstance()->isShowing()) << "the next tap sends the bind again";
}

TEST_F(DeviceScreensTest, UnbindingSendsTheNumberTheFieldShows) {
    openList();
    // Row 1 is bound, so the tap skips the detail pages and opens the bind screen with the number
    // filled in.
    tapRow(1);
    ASSERT_TRUE(bindScreen());
    EXPECT_EQ(bindScreen()->textFieldImei->text(), "2005300001");
    EXPECT_TRUE(driver.isShowing("解除绑定"));
    driver.clearText(bindScreen()->textFieldImei);
    driver.typeText(bindScreen()->textFieldImei, "2005300002");
    driver.tap("解除绑定");
    EXPECT_TRUE(driver.isShowing("确定解绑该设备？"));
    driver.chooseAlertButton("取消");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(boundMeters("30001"), std::vector<std::string>{"2005300001"});

    // The edited number is sent: the member has no such meter (4410).
    driver.tap("解除绑定");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("设备不存在")) << driver.screenText();
    EXPECT_TRUE(driver.isShowing("解除绑定"));
    EXPECT_EQ(boundMeters("30001"), std::vector<std::string>{"2005300001"});

    // The refused number is still in the field, so the bound one has to be typed again before it
    // can be unbound.
    driver.clearText(bindScreen()->textFieldImei);
    driver.typeText(bindScreen()->textFieldImei, "2005300001");
    driver.tap("解除绑定");
    driver.chooseAlertButton("确定");
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("解绑成功。"));
    driver.chooseAlertButton("确定");
    EXPECT_TRUE(boundMeters("30001").empty());
    EXPECT_EQ(bindScreen()->textFieldImei->text(), "");
    EXPECT_TRUE(driver.isShowing("绑定"));

    driver.back();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(rows()[1], "2005-3 无线智能血压计");
}

TEST_F(DeviceScreensTest, TheDetailPages) {
    openList();
    tapRow(2);
    auto detail = std::dynamic_pointer_cast<DeviceDetailVC>(topScreen());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(driver.isShowing("第一步：请启动Veltrona血压计"));
    // Three pages of 375 points each: 3 * 375 = 1125.
    EXPECT_EQ(detail->scrollView->contentSize().width, 1125);
    EXPECT_TRUE(driver.isShowing("BiolandBgBackground"));
    EXPECT_TRUE(driver.isShowing("BiolandBg1"));
    // Three picture dots, 4 points apart.
    ASSERT_TRUE(detail->pageControl->dotImage && detail->pageControl->currentDotImage);
    const double dot =
        std::max(detail->pageControl->dotImage->size().width, detail->pageControl->currentDotImage->size().width);
    // Each dot takes the width of the wider of the two images, so the control keeps its width as
    // the current page changes. With images 8 points wide, three dots and two gaps would make 3 *
    // 8 + 2 * 4 = 32.
    EXPECT_EQ(detail->pageControl->sizeForNumberOfPages(3).width, 3 * dot + 2 * 4);
    // The page is the offset divided by 375 and rounded down: 374 is still page 0, where rounding
    // to the nearest page would give 1, and 750 is exactly page 2.
    detail->scrollView->setContentOffset(platform::CGPointMake(374, 0));
    EXPECT_EQ(detail->pageControl->currentPage, 0);
    detail->scrollView->setContentOffset(platform::CGPointMake(750, 0));
    EXPECT_EQ(detail->pageControl->currentPage, 2);
    driver.tap("立即绑定");
    ASSERT_TRUE(bindScreen());
    EXPECT_EQ(bindScreen()->deviceType, "BiolandBg");
    EXPECT_FALSE(bindScreen()->deviceModel);
}

// Two DeviceBL objects have requests out at the same time, each with its own delegate. The test
// does not wait between them, since a list reply already handled could no longer go astray.
TEST_F(DeviceScreensTest, AReplyGoesToTheBusinessLogicThatAsked) {
    list = NavigationRegistry::shared().makeAs<DeviceListVC>("DeviceListVC");
    open(list);  // the list request is out
    class BindOnly : public devices::DeviceBLDelegate {
    public:
        void bindDeviceFinished(const PublicResponseParams& reply) override {
            // A reply without a code is recorded as 0, so it fails the comparison with 200 instead
            // of passing unnoticed.
            codes.push_back(reply.error.value_or(0));
        }
        std::vector<std::int64_t> codes;
    };
    auto bindSide = std::make_shared<BindOnly>();
    auto otherBL = DeviceBL::make();
    otherBL->setDelegate(bindSide);
    otherBL->bindDevice("4270000002", 2);
    ASSERT_TRUE(waitForReplies());
    // Exactly one entry proves that the bind reply came once; the three rows checked next prove
    // that the list's reply reached the list.
    EXPECT_EQ(bindSide->codes, std::vector<std::int64_t>{200});
    EXPECT_EQ(list->dataDevice.size(), 3u);
}

}  // namespace

}  // namespace devicestest
