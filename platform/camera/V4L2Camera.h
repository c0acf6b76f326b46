#pragma once
// A machine's cameras through Video4Linux2 (libv4l2, with its own format
// conversion off: frames come as the camera makes them, and CameraFrames
// turns them into I420): the capture devices of a directory with their
// formats, the format to ask for a picture size, and capture from one camera
// in memory-mapped buffers. One thread uses a camera at a time.

#include "platform/camera/CameraFrames.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct V4L2Library;

struct CameraFormat {
    CameraPixelFormat pixelFormat = CameraPixelFormat::YUYV;
    int width = 0;
    int height = 0;
    int maxFrameRate = 0;
    bool operator==(const CameraFormat&) const = default;
};

struct CameraDescription {
    std::filesystem::path path;  // the device node, e.g. /dev/video0
    std::string name;            // as the driver calls the camera
    std::vector<CameraFormat> formats;
};

// The directory's "video*" nodes that capture video in a format CameraFrames
// reads, in name order (others, such as a camera's metadata node, are left
// out). Loads libv4l2 only when there is such a node.
std::vector<CameraDescription> listCameras(const std::filesystem::path& directory);
// The one node, when it is such a camera.
std::optional<CameraDescription> describeCamera(const std::filesystem::path& node);

// The format to ask for when pictures of that size are wanted: the smallest
// that covers the size, uncompressed when it keeps the frame rate; when none
// covers it, the largest. Nothing for an empty list.
std::optional<CameraFormat> chooseCameraFormat(const std::vector<CameraFormat>& formats, int width, int height,
                                               int frameRate);

class V4L2Camera {
public:
    // Opens the camera, asks for the format and the frame rate and starts
    // it; nullptr, with the reason, when it cannot.
    static std::unique_ptr<V4L2Camera> open(const std::filesystem::path& path, const CameraFormat& format,
                                            int frameRate, std::string& failure);
    ~V4L2Camera();
    V4L2Camera(const V4L2Camera&) = delete;
    V4L2Camera& operator=(const V4L2Camera&) = delete;

    // The next frame as I420 at the format's size, waiting at most the
    // timeout; nothing when none came or it could not be read (a damaged
    // JPEG). failed() once the camera is gone.
    std::optional<I420Picture> nextFrame(std::chrono::milliseconds timeout);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // The format the camera runs at (the driver may have changed the size).
    const CameraFormat& format() const { return format_; }

private:
    struct Buffer {
        void* start = nullptr;
        std::size_t length = 0;
    };
    V4L2Camera(const V4L2Library& v4l2, int fd) : v4l2_(v4l2), fd_(fd) {}
    bool start(const CameraFormat& format, int frameRate);
    int control(unsigned long request, void* argument) const;
    void fail(const std::string& what);

    const V4L2Library& v4l2_;
    int fd_;
    CameraFormat format_;
    int bytesPerLine_ = 0;
    std::vector<Buffer> buffers_;
    bool streaming_ = false;
    std::string failure_;
};

}  // namespace platform
