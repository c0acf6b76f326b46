#pragma once
// The video engine's capture side: capabilities, the I420 frame input, the
// capture module base that stamps frames and hands them to the engine's
// callback, and the device-information base.

#include "platform/foundation/ThreadAnnotations.h"

#include <cstdint>
#include <vector>

namespace corvanewebrtc {

struct VideoCaptureCapability {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t maxFPS = 0;
    std::int32_t expectedCaptureDelay = 0;
    std::int32_t rawType = 0;
    std::int32_t codecType = 0;
    bool interlaced = false;
};

// A three-plane picture handed into a capture module (planes not owned).
struct VideoFrameI420 {
    std::uint8_t* y_plane = nullptr;
    std::uint8_t* u_plane = nullptr;
    std::uint8_t* v_plane = nullptr;
    std::int32_t y_pitch = 0;
    std::int32_t u_pitch = 0;
    std::int32_t v_pitch = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// A captured picture as the engine receives it: I420 in one block.
struct CapturedFrame {
    std::vector<std::uint8_t> buffer;
    int width = 0;
    int height = 0;
    std::int64_t renderTimeMs = 0;
};

class VideoCaptureDataCallback {
public:
    virtual ~VideoCaptureDataCallback() = default;
    // Called on the capture thread.
    virtual void OnIncomingCapturedFrame(std::int32_t id, const CapturedFrame& frame) = 0;
};

// The frame input that external sources and the capture views feed.
class VideoCaptureExternal {
public:
    virtual ~VideoCaptureExternal() = default;
    virtual std::int32_t IncomingFrameI420(const VideoFrameI420& frame, std::int64_t captureTime) = 0;
};

namespace videocapturemodule {

class VideoCaptureImpl : public VideoCaptureExternal {
public:
    explicit VideoCaptureImpl(std::int32_t id) : id_(id) {}
    ~VideoCaptureImpl() override = default;

    void RegisterCaptureDataCallback(VideoCaptureDataCallback* callback) EXCLUDES(callbackLock_);
    void DeRegisterCaptureDataCallback() EXCLUDES(callbackLock_);

    // Copies the planes (width x height and two quarters), stamps the frame
    // with the current time in milliseconds when captureTime is 0 and hands
    // it to the registered callback.
    std::int32_t IncomingFrameI420(const VideoFrameI420& frame, std::int64_t captureTime) override
        EXCLUDES(callbackLock_);

    virtual std::int32_t StartCapture(const VideoCaptureCapability& capability) = 0;
    virtual std::int32_t StopCapture() = 0;
    virtual bool CaptureStarted() = 0;
    virtual std::int32_t CaptureSettings(VideoCaptureCapability& settings) = 0;

    const char* CurrentDeviceName() const { return deviceName_; }
    std::int32_t id() const { return id_; }

protected:
    std::int32_t id_;
    char deviceName_[1025] = {};
    platform::Mutex apiLock_;

private:
    platform::Mutex callbackLock_;
    VideoCaptureDataCallback* callback_ GUARDED_BY(callbackLock_) = nullptr;
};

class DeviceInfoImpl {
public:
    explicit DeviceInfoImpl(std::int32_t id) : id_(id) {}
    virtual ~DeviceInfoImpl() = default;
    virtual std::uint32_t NumberOfDevices() = 0;
    virtual std::int32_t GetDeviceName(std::uint32_t index, char* name, std::uint32_t nameLength, char* uniqueId,
                                       std::uint32_t uniqueIdLength, char* productId,
                                       std::uint32_t productIdLength) = 0;
    virtual std::int32_t NumberOfCapabilities(const char* uniqueId) = 0;
    virtual std::int32_t GetCapability(const char* uniqueId, std::uint32_t number,
                                       VideoCaptureCapability& capability) = 0;
    virtual std::int32_t GetBestMatchedCapability(const char* uniqueId, const VideoCaptureCapability& requested,
                                                  VideoCaptureCapability& resulting) = 0;
    // The engine's default: rotation 0, not provided.
    virtual std::int32_t GetOrientation(const char* uniqueId, int& rotation) {
        (void)uniqueId;
        rotation = 0;
        return -1;
    }
    virtual std::int32_t DisplayCaptureSettingsDialogBox(const char* uniqueId, const char* title, void* parentWindow,
                                                         std::uint32_t x, std::uint32_t y) = 0;
    virtual std::int32_t Init() = 0;

protected:
    virtual std::int32_t CreateCapabilityMap(const char* uniqueId) = 0;
    std::int32_t id_;
};

}  // namespace videocapturemodule
}  // namespace corvanewebrtc
