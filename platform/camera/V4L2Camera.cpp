/*
 * Talks to cameras through V4L2 ioctls, in two stages. describeCamera() opens a node briefly to
 * learn its formats, and chooseCameraFormat() ranks them without touching a device.
 * V4L2Camera::open() then opens the node again, settles the format, maps and queues the buffers
 * and starts the stream. From there each nextFrame() takes one filled buffer, converts it and
 * gives it back to the driver.
 */
#include "platform/camera/V4L2Camera.h"

#include "platform/camera/V4L2Library.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

namespace platform {

namespace {

// Only a wish: the driver may grant another number, and start() maps as many as it reports.
constexpr unsigned kBufferCount = 4;
// Sizes offered by a camera that takes any size within a range.
constexpr std::pair<int, int> kStandardSizes[] = {{320, 240}, {640, 480}, {1280, 720}};

std::optional<CameraPixelFormat> pixelFormatOf(std::uint32_t fourcc) {
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV: return CameraPixelFormat::YUYV;
    case V4L2_PIX_FMT_NV12: return CameraPixelFormat::NV12;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return CameraPixelFormat::MJPEG;
    default: return std::nullopt;
    }
}

std::uint32_t fourccOf(CameraPixelFormat format) {
    switch (format) {
    case CameraPixelFormat::YUYV: return V4L2_PIX_FMT_YUYV;
    case CameraPixelFormat::NV12: return V4L2_PIX_FMT_NV12;
    case CameraPixelFormat::MJPEG: return V4L2_PIX_FMT_MJPEG;
    }
    return 0;
}

// An open device node, closed with the scope.
struct Node {
    const V4L2Library& v4l2;
    int fd = -1;
    Node(const V4L2Library& library, const std::filesystem::path& path) : v4l2(library) {
        const int raw = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (raw < 0) return;
        // Once this succeeds the descriptor belongs to libv4l2 and is closed through it; after a
        // failure the raw one is still ours to close.
        fd = v4l2.fd_open(raw, V4L2_DISABLE_CONVERSION);
        if (fd < 0) ::close(raw);
    }
    ~Node() {
        if (fd >= 0) v4l2.close(fd);
    }
    // Hands the descriptor to the caller; the destructor then finds -1 and closes nothing.
    int release() { return std::exchange(fd, -1); }
    // A call interrupted by a signal is made again; other errors return with errno left for the
    // caller.
    int control(unsigned long request, void* argument) const {
        int result;
        do {
            result = v4l2.ioctl(fd, request, argument);
        } while (result < 0 && errno == EINTR);
        return result;
    }
};

// The driver lists times per frame, so the shortest time is the fastest rate: 1/30 s gives 30 / 1
// = 30, rounded down to a whole number. A driver that lists none is taken to manage 30.
int fastestRate(const Node& node, std::uint32_t fourcc, int width, int height) {
    int best = 0;
    v4l2_frmivalenum interval{};
    interval.pixel_format = fourcc;
    interval.width = static_cast<std::uint32_t>(width);
    interval.height = static_cast<std::uint32_t>(height);
    for (interval.index = 0; node.control(VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        const v4l2_fract shortest =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        if (shortest.numerator > 0) best = std::max(best, static_cast<int>(shortest.denominator / shortest.numerator));
        // A range comes as a single entry whose minimum has just been read, so there is nothing
        // further to ask.
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
    }
    return best > 0 ? best : 30;
}

std::vector<CameraFormat> formatsOf(const Node& node) {
    std::vector<CameraFormat> formats;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; node.control(VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        const auto pixelFormat = pixelFormatOf(description.pixelformat);
        if (!pixelFormat) continue;
        auto add = [&](int width, int height) {
            // The colour planes are half size both ways, so odd sizes cannot be converted.
            if (width % 2 != 0 || height % 2 != 0) return;
            formats.push_back({*pixelFormat, width, height, fastestRate(node, description.pixelformat, width, height)});
        };
        v4l2_frmsizeenum size{};
        size.pixel_format = description.pixelformat;
        for (size.index = 0; node.control(VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                add(static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height));
                continue;
            }
            // For a range of 160 x 120 to 800 x 600 this offers 320 x 240 and 640 x 480. The
            // range's step is not looked at; start() adopts the size the driver settles on.
            for (auto [width, height] : kStandardSizes) {
                if (width >= static_cast<int>(size.stepwise.min_width) &&
                    width <= static_cast<int>(size.stepwise.max_width) &&
                    height >= static_cast<int>(size.stepwise.min_height) &&
                    height <= static_cast<int>(size.stepwise.max_height))
                    add(width, height);
            }
            break;
        }
    }
    return formats;
}

}  // namespace

// A directory that cannot be read gives an empty list. Names sort as text, so video10 comes before
// video2.
std::vector<CameraDescription> listCameras(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().filename().string().starts_with("video")) nodes.push_back(entry.path());
    }
    std::sort(nodes.begin(), nodes.end());
    std::vector<CameraDescription> cameras;
    for (const auto& path : nodes) {
        if (auto camera = describeCamera(path)) cameras.push_back(std::move(*camera));
    }
    return cameras;
}

// The node is closed again on return, so describing a camera does not keep it open.
std::optional<CameraDescription> describeCamera(const std::filesystem::path& path) {
    const V4L2Library* v4l2 = V4L2Library::load();
    if (!v4l2) return std::nullopt;
    const Node node(*v4l2, path);
    if (node.fd < 0) return std::nullopt;
    v4l2_capability capability{};
    if (node.control(VIDIOC_QUERYCAP, &capability) != 0) return std::nullopt;
    // device_caps speaks for this node alone, while capabilities covers the whole device; without
    // the distinction a camera's metadata node would pass for a capturing one.
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return std::nullopt;
    std::vector<CameraFormat> formats = formatsOf(node);
    if (formats.empty()) return std::nullopt;
    const auto* card = reinterpret_cast<const char*>(capability.card);
    // The name sits in a fixed array, so the length is bounded in case no zero ends it.
    return CameraDescription{path, std::string(card, strnlen(card, sizeof capability.card)), std::move(formats)};
}

std::optional<CameraFormat> chooseCameraFormat(const std::vector<CameraFormat>& formats, int width, int height,
                                               int frameRate) {
    auto area = [](const CameraFormat& format) { return static_cast<long long>(format.width) * format.height; };
    auto covers = [&](const CameraFormat& format) { return format.width >= width && format.height >= height; };
    // Lower ranks first: covering, then the smallest area (the largest when
    // none covers), then uncompressed at the rate, then the faster.
    auto rank = [&](const CameraFormat& format) {
        const bool cheap = format.pixelFormat != CameraPixelFormat::MJPEG && format.maxFrameRate >= frameRate;
        // Asked for 640 x 480 at 30, a YUYV format of that size at 30 ranks (false, 307200, false,
        // -30) and beats MJPEG of the same size, whose third entry is true. Were YUYV limited to
        // 10, both would have true there and MJPEG at 30 would win on the last entry. The negated
        // area makes the largest come first among formats that are too small.
        return std::make_tuple(!covers(format), covers(format) ? area(format) : -area(format), !cheap,
                               -format.maxFrameRate);
    };
    const auto best = std::min_element(formats.begin(), formats.end(),
                                       [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    if (best == formats.end()) return std::nullopt;
    return *best;
}

std::unique_ptr<V4L2Camera> V4L2Camera::open(const std::filesystem::path& path, const CameraFormat& format,
                                             int frameRate, std::string& failure) {
    const V4L2Library* v4l2 = V4L2Library::load();
    if (!v4l2) {
        failure = "libv4l2 cannot be loaded";
        return nullptr;
    }
    Node node(*v4l2, path);
    if (node.fd < 0) {
        failure = path.string() + " cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    // From here the camera object owns the descriptor, so a failed start() is cleaned up by its
    // destructor.
    std::unique_ptr<V4L2Camera> camera(new V4L2Camera(*v4l2, node.release()));
    if (!camera->start(format, frameRate)) {
        failure = camera->failure_;
        return nullptr;
    }
    return camera;
}

// Also runs after a start() that stopped halfway: streaming_ and buffers_ record how far it got.
// The stream stops before its buffers are unmapped, and the descriptor goes last because both
// steps belong to it.
V4L2Camera::~V4L2Camera() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        control(VIDIOC_STREAMOFF, &type);
    }
    for (const Buffer& buffer : buffers_) v4l2_.munmap(buffer.start, buffer.length);
    v4l2_.close(fd_);
}

int V4L2Camera::control(unsigned long request, void* argument) const {
    int result;
    do {
        result = v4l2_.ioctl(fd_, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

// Reads errno, so it must be called straight after the failing call, before anything can change
// it. The first reason is kept, as later errors tend to follow from it.
void V4L2Camera::fail(const std::string& what) {
    if (failure_.empty()) failure_ = what + ": " + std::strerror(errno);
}

// The order matters: the format decides the buffer size, so it comes before the buffers, and these
// are queued before streaming so that the driver has somewhere to write.
bool V4L2Camera::start(const CameraFormat& format, int frameRate) {
    v4l2_format asked{};
    asked.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    asked.fmt.pix.width = static_cast<std::uint32_t>(format.width);
    asked.fmt.pix.height = static_cast<std::uint32_t>(format.height);
    asked.fmt.pix.pixelformat = fourccOf(format.pixelFormat);
    asked.fmt.pix.field = V4L2_FIELD_NONE;
    if (control(VIDIOC_S_FMT, &asked) != 0) {
        fail("the camera refused the format");
        return false;
    }
    // The driver writes back what it really set, which may differ from what was asked, so format,
    // size and row length are taken from the answer.
    const auto given = pixelFormatOf(asked.fmt.pix.pixelformat);
    if (!given) {
        failure_ = "the camera offers no format that can be read";
        return false;
    }
    format_ = {*given, static_cast<int>(asked.fmt.pix.width), static_cast<int>(asked.fmt.pix.height),
               format.maxFrameRate};
    bytesPerLine_ = static_cast<int>(asked.fmt.pix.bytesperline);
    if (frameRate > 0) {
        // A camera that cannot set its rate keeps its own; frames are paced by the reader.
        v4l2_streamparm rate{};
        rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Time per frame, not rate: 30 frames a second is the fraction 1/30.
        rate.parm.capture.timeperframe = {1, static_cast<std::uint32_t>(frameRate)};
        control(VIDIOC_S_PARM, &rate);
    }
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (control(VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
        fail("the camera gave no buffers");
        return false;
    }
    for (std::uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = index;
        if (control(VIDIOC_QUERYBUF, &buffer) != 0) {
            fail("the camera's buffer cannot be found");
            return false;
        }
        // The offset, filled in by the query above, tells the driver which buffer to map.
        void* start = v4l2_.mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (start == MAP_FAILED) {
            fail("the camera's buffer cannot be mapped");
            return false;
        }
        // Recorded before queueing, so the destructor unmaps it even if that fails. The position
        // in the list equals the driver's index, which nextFrame() relies on.
        buffers_.push_back({start, buffer.length});
        if (control(VIDIOC_QBUF, &buffer) != 0) {
            fail("the camera's buffer cannot be queued");
            return false;
        }
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (control(VIDIOC_STREAMON, &type) != 0) {
        fail("the camera does not start");
        return false;
    }
    streaming_ = true;
    return true;
}

// An empty result alone does not mean the camera is lost: a timeout, a signal or a damaged frame
// gives one too, and the caller may simply ask again unless failed() is true.
std::optional<I420Picture> V4L2Camera::nextFrame(std::chrono::milliseconds timeout) {
    if (failed()) return std::nullopt;
    pollfd ready{fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(timeout.count()));
    if (polled < 0 && errno != EINTR) fail("the camera cannot be waited for");
    if (polled <= 0) return std::nullopt;
    if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        // Set directly because poll itself succeeded and errno says nothing about this.
        failure_ = "the camera is gone";
        return std::nullopt;
    }
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (control(VIDIOC_DQBUF, &buffer) != 0) {
        // The node is opened non-blocking, so EAGAIN only means that no frame was there after all.
        if (errno != EAGAIN) fail("the camera's frame cannot be taken");
        return std::nullopt;
    }
    std::optional<I420Picture> picture;
    // A frame the driver marks as damaged gives no picture, but its buffer still goes back below.
    if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const Buffer& mapped = buffers_[buffer.index];
        // A driver that reports 0 bytes used gets its whole buffer read; a larger count is cut to
        // the mapping, so the conversion cannot be handed bytes beyond it.
        const std::size_t bytes =
            buffer.bytesused > 0 ? std::min<std::size_t>(buffer.bytesused, mapped.length) : mapped.length;
        picture = convertToI420(format_.pixelFormat,
                                std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped.start), bytes),
                                format_.width, format_.height, bytesPerLine_);
    }
    // Only now may the driver overwrite the buffer, as the picture holds its own copy. Skipping
    // this for some frames would drain the queue until no more arrive. If it fails, this picture
    // is still returned and the next call gives nothing.
    if (control(VIDIOC_QBUF, &buffer) != 0) fail("the camera's buffer cannot be queued again");
    return picture;
}

}  // namespace platform
