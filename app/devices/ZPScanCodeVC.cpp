#include "app/devices/ZPScanCodeVC.h"

#include "platform/foundation/Log.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIScrollView.h"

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

// The stand-in camera's pictures, one button each in a list under the square
// that scrolls when they do not all fit.
void ZPScanCodeVC::addPictureButtons(devices::PictureCaptureDevice& pictures) {
    constexpr double kRowHeight = 24;
    auto root = view();
    auto list = std::make_shared<UIScrollView>();
    root->addSubview(list);
    list->constraints()
        .top(scanRectView->bottomAnchor(), 12)
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .bottom(root->bottomAnchor());
    const double width = UIScreen::mainScreen().bounds().width();
    std::weak_ptr<devices::PictureCaptureDevice> camera =
        std::static_pointer_cast<devices::PictureCaptureDevice>(device);
    double y = 0;
    for (const auto& picture : pictures.pictures()) {
        auto button = std::make_shared<UIButton>();
        button->setTitle(picture.filename().string());
        button->setTitleColor(UIColor::whiteColor());
        button->addTarget(UIControlEvents::TouchUpInside, [camera, picture] {
            if (auto device = camera.lock()) device->deliverPicture(picture);
        });
        button->setFrame(CGRectMake(0, y, width, kRowHeight));
        list->addSubview(button);
        y += kRowHeight;
    }
    list->setContentSize({width, y});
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
