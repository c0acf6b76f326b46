/*
 * Packs a three-plane picture with padded rows into one tight I420 block, stamps it and passes it
 * to the registered callback. The copy is made before the callback lock is taken, so the lock
 * covers only the pointer and the call itself.
 */
#include "media/capture/VideoCaptureTypes.h"

#include <chrono>
#include <cstring>

namespace corvanewebrtc::videocapturemodule {

void VideoCaptureImpl::RegisterCaptureDataCallback(VideoCaptureDataCallback* callback) {
    platform::MutexLock lock(callbackLock_);
    callback_ = callback;
}

void VideoCaptureImpl::DeRegisterCaptureDataCallback() {
    // Delivery holds this lock too, so this waits for a call in progress, and no frame reaches the
    // old callback afterwards.
    platform::MutexLock lock(callbackLock_);
    callback_ = nullptr;
}

std::int32_t VideoCaptureImpl::IncomingFrameI420(const VideoFrameI420& frame, std::int64_t captureTime) {
    int width = frame.width;
    int height = frame.height;
    if (width == 0 || height == 0 || !frame.y_plane || !frame.u_plane || !frame.v_plane) return -1;
    // Odd sizes round up: 5 x 3 has chroma planes of 3 x 2, so the block is 15 + 2 * 6 = 27 bytes.
    int chromaWidth = (width + 1) / 2;
    int chromaHeight = (height + 1) / 2;
    if (frame.y_pitch < width || frame.u_pitch < chromaWidth || frame.v_pitch < chromaWidth) return -1;
    CapturedFrame captured;
    captured.width = width;
    captured.height = height;
    captured.buffer.resize(static_cast<std::size_t>(width) * height +
                           2 * static_cast<std::size_t>(chromaWidth) * chromaHeight);
    std::uint8_t* out = captured.buffer.data();
    // The write position runs on across the calls, so their order fixes the layout: Y, U, V.
    auto copy = [&](const std::uint8_t* plane, int pitch, int w, int h) {
        for (int row = 0; row < h; ++row, out += w)
            std::memcpy(out, plane + static_cast<std::ptrdiff_t>(row) * pitch, w);
    };
    copy(frame.y_plane, frame.y_pitch, width, height);
    copy(frame.u_plane, frame.u_pitch, chromaWidth, chromaHeight);
    copy(frame.v_plane, frame.v_pitch, chromaWidth, chromaHeight);
    captured.renderTimeMs =
        captureTime != 0
            ? captureTime
            : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    platform::MutexLock lock(callbackLock_);
    if (callback_) callback_->OnIncomingCapturedFrame(id_, captured);
    return 0;
}

}  // namespace corvanewebrtc::videocapturemodule
