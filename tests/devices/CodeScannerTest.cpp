// The code scanner on the sample frames: each of the six symbologies read
// inside the square, PDF417 and a code outside the square ignored, the
// square's geometry, and the scanner screen: its list of the pictures, a
// read code bound at once, the camera stopped on a read code, when left and
// when released, and a refused camera.

#include "app/devices/BindDeviceVC.h"
#include "app/devices/CodeReader.h"
#include "app/devices/ZPScanCodeVC.h"
#include "app/ui/LoadingView.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/PictureFolderList.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UILabel.h"
#include "tests/devices/DevicesAppTest.h"

#include <cmath>

namespace devicestest {

namespace {

using devices::PictureCaptureDevice;

std::filesystem::path samples() { return platform::Paths::resourceDirectory() / "scan-samples"; }

// The sample picture's frame, as the camera hands it over.
devices::GreyFrame frameOf(const std::string& name) {
    devices::GreyFrame frame;
    auto camera = std::make_shared<PictureCaptureDevice>(samples());
    camera->start([&](const devices::GreyFrame& delivered) { frame = delivered; });
    EXPECT_TRUE(camera->deliverPicture(samples() / name)) << name;
    return frame;
}

TEST(CodeReaderTest, ReadsEachSymbologyInsideTheSquare) {
    devices::CodeReader reader;
    const auto square = ZPScanCodeVC::rectOfInterest({375, 667});
    struct Case {
        const char* picture;
        std::optional<std::string> text;
    };
    for (const Case& c :
         {Case{"qr-4270000001.png", "4270000001"}, Case{"ean13-4270000000010.png", "4270000000010"},
          Case{"ean8-42700050.png", "42700050"}, Case{"code128-08600000000001.png", "08600000000001"},
          Case{"code39-2005300002.png", "2005300002"}, Case{"code93-4270000002.png", "4270000002"},
          Case{"pdf417-4270000002.png", std::nullopt}, Case{"outside-code128-08600000000002.png", std::nullopt}}) {
        EXPECT_EQ(reader.read(frameOf(c.picture), square), c.text) << c.picture;
    }
    // The code outside is a readable one: only the square keeps it out.
    EXPECT_EQ(reader.read(frameOf("outside-code128-08600000000002.png")), "08600000000002");
    EXPECT_EQ(reader.read({}), std::nullopt);
    EXPECT_EQ(reader.read({4, 4, std::vector<std::uint8_t>(3)}), std::nullopt);
}

TEST(CodeReaderTest, TheSquareAndItsRegionOfInterest) {
    struct Case {
        double width, height;
        double x, y, side;
        double roiX, roiY, roiWidth, roiHeight;
    };
    for (const Case& c : {Case{320, 568, 40, 164, 240, 0.2887, 0.125, 0.4225, 0.75},
                          Case{320, 480, 40, 120, 240, 0.25, 0.125, 0.5, 0.75},
                          Case{375, 667, 46.875, 192.875, 281.25, 0.2892, 0.125, 0.4217, 0.75}}) {
        const auto square = ZPScanCodeVC::scanRect({c.width, c.height});
        EXPECT_DOUBLE_EQ(square.origin.x, c.x);
        EXPECT_DOUBLE_EQ(square.origin.y, c.y);
        EXPECT_DOUBLE_EQ(square.size.width, c.side);
        const auto roi = ZPScanCodeVC::rectOfInterest({c.width, c.height});
        EXPECT_NEAR(roi.x, c.roiX, 5e-5);
        EXPECT_NEAR(roi.y, c.roiY, 5e-5);
        EXPECT_NEAR(roi.width, c.roiWidth, 5e-5);
        EXPECT_NEAR(roi.height, c.roiHeight, 5e-5);
    }
}

class CodeScannerTest : public DevicesAppTest {
protected:
    void SetUp() override {
        DevicesAppTest::SetUp();
        camera = std::make_shared<PictureCaptureDevice>(samples());
        PictureCaptureDevice::setMaker([this] { return camera; });
    }
    void TearDown() override {
        PictureCaptureDevice::resetMaker();
        DevicesAppTest::TearDown();
    }
    // The bind screen for a glucose meter, and its scanner.
    void openScanner() {
        bind = std::make_shared<BindDeviceVC>();
        bind->deviceType = "BiolandBg";
        open(bind);
        bind->rightBarButtonClickAction();
        driver.settle();
        scanner = std::dynamic_pointer_cast<ZPScanCodeVC>(topScreen());
        ASSERT_TRUE(scanner);
    }

    std::shared_ptr<PictureCaptureDevice> camera;
    std::shared_ptr<BindDeviceVC> bind;
    std::shared_ptr<ZPScanCodeVC> scanner;
};

TEST_F(CodeScannerTest, AScannedCodeIsBoundAtOnce) {
    openScanner();
    EXPECT_TRUE(camera->isRunning());
    EXPECT_EQ(camera->preset(), devices::CapturePreset::High);
    EXPECT_EQ(camera->zoom(), 1.5);
    // The pictures are listed dark on white down to the screen's bottom
    // edge, where the list scrolls to its last rows.
    auto list = driver.findByType<platform::PictureFolderList>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->pictures(), camera->pictures());
    const auto& window = *list->window();
    EXPECT_LE(list->convertRectToView(list->bounds(), window).maxY(), window.bounds().height());
    auto firstRow = list->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->textLabel()->text(), "code128-08600000000001.png");
    EXPECT_EQ(*firstRow->textLabel()->textColor(), *platform::UIColor::blackColor());
    // A frame without a code in the square changes nothing; it is the
    // list's next to last, below the screen's edge until the list is
    // scrolled.
    driver.scroll(list, 0, 1000);
    driver.tap("outside-code128-08600000000002.png");
    EXPECT_EQ(topScreen(), scanner);
    EXPECT_TRUE(camera->isRunning());

    driver.tap("qr-4270000001.png");
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(topScreen(), bind);
    EXPECT_EQ(bind->textFieldImei->text(), "4270000001");
    EXPECT_FALSE(LoadingView::shareInstance()->isShowing()) << "the scanner's back hid the bind's overlay";
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(driver.isShowing("绑定成功。"));
    EXPECT_EQ(sandboxRows("SELECT patient_id FROM gprs_meters WHERE imei = '4270000001'")[0].text("patient_id"),
              "30001");
}

TEST_F(CodeScannerTest, LeavingOrReleasingTheScannerStopsTheCamera) {
    openScanner();
    driver.back();
    EXPECT_FALSE(camera->isRunning());
    EXPECT_EQ(topScreen(), bind);
    EXPECT_EQ(bind->textFieldImei->text(), "");

    bind->rightBarButtonClickAction();
    driver.settle();
    ASSERT_TRUE(camera->isRunning());
    std::weak_ptr<ZPScanCodeVC> weakScanner = std::dynamic_pointer_cast<ZPScanCodeVC>(topScreen());
    navigation->setViewControllers({memberHome}, false);
    driver.settle();
    EXPECT_TRUE(weakScanner.expired());
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(CodeScannerTest, ARefusedCameraShowsTheReminder) {
    camera->setAuthorized(false);
    openScanner();
    EXPECT_TRUE(driver.isShowing("请在iPhone的\"设置-隐私-相机\"选项中,允许本程序访问您的相机"));
    driver.chooseAlertButton("确定");
    driver.back();
    EXPECT_EQ(topScreen(), bind);
}

// Each code scanned binds at once, whatever is still on its way.
TEST_F(CodeScannerTest, EachCodeScannedIsBoundAtOnce) {
    bind = std::make_shared<BindDeviceVC>();
    bind->deviceType = "BiolandBg";
    open(bind);
    bind->codeDidScan("4270000001");
    bind->codeDidScan("4270000002");
    EXPECT_EQ(bind->textFieldImei->text(), "4270000002");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(sandboxRows("SELECT imei FROM gprs_meters WHERE patient_id = '30001' AND type = 2").size(), 2u);
}

}  // namespace

}  // namespace devicestest
