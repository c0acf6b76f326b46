#pragma once
// The code scanner: the camera's picture over the whole screen with a green
// square in the middle; the first QR, EAN-13, EAN-8, Code 128, Code 39 or
// Code 93 code with text read inside the square stops the camera, goes to the
// delegate and the scanner goes back. The camera also stops when the scanner
// is left and when it is released. With the stand-in camera, the pictures of
// its folder are offered in a list under the square; a tap shows one to the
// camera.

#include "app/devices/CaptureDevice.h"
#include "app/devices/CodeReader.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIAlertView.h"

#include <memory>
#include <string>

class ZPScanCodeVCDelegate {
public:
    virtual ~ZPScanCodeVCDelegate() = default;
    virtual void codeDidScan(const std::string& text) = 0;
};

class ZPScanCodeVC : public BaseViewController, public platform::UIAlertViewDelegate {
public:
    ~ZPScanCodeVC() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void fromCamera();
    // One frame of the camera: read inside the square, and on a code stop,
    // tell the delegate and go back.
    void captureOutput(const devices::GreyFrame& frame);

    // The square, (x, y, side, side) in points, and the region of interest in
    // the camera's frame (its axes swapped, in fractions of the screen).
    static platform::CGRect scanRect(platform::CGSize screen);
    static devices::FrameRegion rectOfInterest(platform::CGSize screen);

    std::shared_ptr<platform::UIView> scanRectView;
    std::shared_ptr<devices::CaptureDevice> device;
    std::weak_ptr<ZPScanCodeVCDelegate> delegate;

private:
    void addPictureList(devices::PictureCaptureDevice& pictures);
    void stopCapture();

    devices::CodeReader reader_;
    std::shared_ptr<platform::UIAlertView> alert_;
};
