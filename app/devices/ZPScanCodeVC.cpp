#include "app/devices/ZPScanCodeVC.h"

#include "platform/foundation/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

ZPScanCodeVC::~ZPScanCodeVC() { stopCapture(); }

CGRect ZPScanCodeVC::scanRect(CGSize screen) {
    const double side = screen.width * 3 * 0.25;
    return CGRectMake((screen.width - side) / 2, (screen.height - side) / 2, side, side);
}

devices::FrameRegion ZPScanCodeVC::rectOfInterest(CGSize screen) {
    const CGRect square = scanRect(screen);
    return {square.origin.y / screen.height, square.origin.x / screen.width, square.size.height / screen.height,
            square.size.width / screen.width};
}

void ZPScanCodeVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    fromCamera();
}

void ZPScanCodeVC::fromCamera() {
    device = devices::PictureCaptureDevice::make();
    std::weak_ptr<ZPScanCodeVC> weakSelf = selfAs<ZPScanCodeVC>();
    const CGSize screen = UIScreen::mainScreen().bounds().size;
    device->setPreset(screen.height < 500 ? devices::CapturePreset::VGA640x480 : devices::CapturePreset::High);
    if (!device->start([weakSelf](const devices::GreyFrame& frame) {
            if (auto self = weakSelf.lock()) self->captureOutput(frame);
        })) {
        alert_ = std::make_shared<UIAlertView>(
            "提醒", std::string("请在iPhone的") + "\"" + "设置-隐私-相机" + "\"" + "选项中,允许本程序访问您的相机",
            selfAs<ZPScanCodeVC>(), "确定", std::vector<std::string>{});
        alert_->show();
        device.reset();
        return;
    }
    const CGRect square = scanRect(screen);
    scanRectView = std::make_shared<UIView>();
    scanRectView->setFrame(CGRectMake(0, 0, square.size.width, square.size.height));
    scanRectView->setCenter(CGPointMake(screen.width / 2, screen.height / 2));
    scanRectView->layer().borderColor = UIColor::greenColor();
    scanRectView->layer().borderWidth = 1;
    view()->addSubview(scanRectView);
    if (auto pictures = std::dynamic_pointer_cast<devices::PictureCaptureDevice>(device)) addPictureButtons(*pictures);
    if (!device->setZoom(1.5)) Log::warning("Error: lockForConfiguration.");
}

// The stand-in camera's pictures, one button each under the square.
void ZPScanCodeVC::addPictureButtons(devices::PictureCaptureDevice& pictures) {
    auto root = view();
    std::shared_ptr<UIView> above = scanRectView;
    std::weak_ptr<devices::PictureCaptureDevice> camera =
        std::static_pointer_cast<devices::PictureCaptureDevice>(device);
    for (const auto& picture : pictures.pictures()) {
        auto button = std::make_shared<UIButton>();
        button->setTitle(picture.filename().string());
        button->setTitleColor(UIColor::whiteColor());
        button->addTarget(UIControlEvents::TouchUpInside, [camera, picture] {
            if (auto device = camera.lock()) device->deliverPicture(picture);
        });
        root->addSubview(button);
        button->constraints().top(above->bottomAnchor(), above == scanRectView ? 12 : 2).centerX(root->centerXAnchor());
        above = button;
    }
}

void ZPScanCodeVC::captureOutput(const devices::GreyFrame& frame) {
    if (!device || !device->isRunning()) return;
    auto text = reader_.read(frame, rectOfInterest(UIScreen::mainScreen().bounds().size));
    if (!text) return;
    stopCapture();
    if (auto receiver = delegate.lock()) receiver->codeDidScan(*text);
    back();
}

void ZPScanCodeVC::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    stopCapture();
}

void ZPScanCodeVC::stopCapture() {
    if (device) device->stop();
}
