#pragma once
// The camera as the code scanner uses it: start and stop, the session preset,
// the zoom, and grey frames handed to the scanner on the main loop.
// PictureCaptureDevice stands in for the camera: it plays picture files
// (PNG or JPEG) as frames, one when asked, at the picture's own size.

#include "platform/ui/ImageCodec.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace devices {

// 8-bit luminance, rows top down.
struct GreyFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

GreyFrame greyFrameOf(const platform::Bitmap& bitmap);

enum class CapturePreset { VGA640x480, High };

class CaptureDevice {
public:
    using FrameHandler = std::function<void(const GreyFrame& frame)>;
    virtual ~CaptureDevice() = default;

    // False when the camera is refused or missing; frames go to the handler
    // until stop.
    virtual bool start(FrameHandler handler) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual void setPreset(CapturePreset preset) = 0;
    // False when the camera cannot be locked for configuration.
    virtual bool setZoom(double factor) = 0;
};

class PictureCaptureDevice : public CaptureDevice {
public:
    using Maker = std::function<std::shared_ptr<CaptureDevice>()>;

    // How the scanner gets its camera: the pictures of the setting
    // SCAN_PICTURES_FOLDER (the bundle's "scan-samples" by default); tests
    // put their own.
    static void setMaker(Maker maker);
    static void resetMaker();
    static std::shared_ptr<CaptureDevice> make();

    explicit PictureCaptureDevice(std::filesystem::path folder = {});

    // The folder's PNG and JPEG files, in name order.
    std::vector<std::filesystem::path> pictures() const;
    // Hands the picture's frame to the scanner while running; false when it
    // is not running or the file is not a picture.
    bool deliverPicture(const std::filesystem::path& picture);
    bool deliverFrame(const GreyFrame& frame);

    // A camera the person refused.
    void setAuthorized(bool authorized) { authorized_ = authorized; }
    void setLockable(bool lockable) { lockable_ = lockable; }

    bool start(FrameHandler handler) override;
    void stop() override;
    bool isRunning() const override { return static_cast<bool>(handler_); }
    void setPreset(CapturePreset preset) override { preset_ = preset; }
    CapturePreset preset() const { return preset_; }
    bool setZoom(double factor) override;
    double zoom() const { return zoom_; }

private:
    std::filesystem::path folder_;
    FrameHandler handler_;
    CapturePreset preset_ = CapturePreset::High;
    double zoom_ = 1;
    bool authorized_ = true;
    bool lockable_ = true;
};

}  // namespace devices
