/*
 * Runs a camera and searches its frames for a code inside a square in the middle of the screen.
 * viewDidLoad() starts the capture, captureOutput() gets each frame, and the first text read stops
 * the camera, goes to the delegate and closes the screen. scanRect() sets both the drawn square
 * and the part of the frame that is read.
 */
#include "app/devices/ZPScanCodeVC.h"

#include "platform/foundation/Log.h"
#include "platform/ui/PictureFolderList.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

ZPScanCodeVC::~ZPScanCodeVC() { stopCapture(); }

// The side is three quarters of the width: a 400 by 800 screen gives a square of 300 at (50, 250).
CGRect ZPScanCodeVC::scanRect(CGSize screen) {
    const double side = screen.width * 3 * 0.25;
    return CGRectMake((screen.width - side) / 2, (screen.height - side) / 2, side, side);
}

devices::FrameRegion ZPScanCodeVC::rectOfInterest(CGSize screen) {
    const CGRect square = scanRect(screen);
    // Fractions of the screen, the vertical one first in each pair: on 400 by 800 they are 0.3125,
    // 0.125, 0.375 and 0.75.
    return {square.origin.y / screen.height, square.origin.x / screen.width, square.size.height / screen.height,
            square.size.width / screen.width};
}

void ZPScanCodeVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    fromCamera();
}

void ZPScanCodeVC::fromCamera() {
    device = devices::PictureCaptureDevice::make();
    // The screen owns the device, so a handler holding the screen strongly could keep both alive.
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
        // With no device left, the later stop calls do nothing; the square and the picture list
        // are not built either.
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
    // The cast gives null for any other kind of camera, and then no list is shown.
    if (auto pictures = std::dynamic_pointer_cast<devices::PictureCaptureDevice>(device)) addPictureList(*pictures);
    if (!device->setZoom(1.5)) Log::warning("Error: lockForConfiguration.");
}

// The stand-in camera's pictures, listed under the square down to the
// screen's bottom edge; a tap shows one to the camera.
void ZPScanCodeVC::addPictureList(devices::PictureCaptureDevice& pictures) {
    auto root = view();
    // The tap handler holds the camera weakly, so the list does not prolong its life.
    std::weak_ptr<devices::PictureCaptureDevice> camera =
        std::static_pointer_cast<devices::PictureCaptureDevice>(device);
    auto list =
        std::make_shared<PictureFolderList>(pictures.pictures(), [camera](const std::filesystem::path& picture) {
            if (auto device = camera.lock()) device->deliverPicture(picture);
        });
    root->addSubview(list);
    list->constraints()
        .top(scanRectView->bottomAnchor(), 12)
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .bottom(root->bottomAnchor());
}

void ZPScanCodeVC::captureOutput(const devices::GreyFrame& frame) {
    // Frames that still arrive after the stop are ignored, so one scan reports one code.
    if (!device || !device->isRunning()) return;
    auto text = reader_.read(frame, rectOfInterest(UIScreen::mainScreen().bounds().size));
    if (!text) return;
    // Capture stops before the delegate is told, so no second code can follow; the screen closes
    // even when the delegate is gone.
    stopCapture();
    if (auto receiver = delegate.lock()) receiver->codeDidScan(*text);
    back();
}

void ZPScanCodeVC::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    stopCapture();
}

void ZPScanCodeVC::stopCapture() {
    // Reached after a read, on disappearing and from the destructor, so it has to bear repeated
    // calls and a missing device.
    if (device) device->stop();
}
