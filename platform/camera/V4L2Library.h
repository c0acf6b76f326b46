#pragma once
// libv4l2, loaded (LoadedLibrary) when the machine's cameras are first
// looked at instead of by the program's loader at start. Only the functions
// the camera calls are looked up.

#include <libv4l2.h>

namespace platform {

struct V4L2Library {
    decltype(&v4l2_fd_open) fd_open;
    decltype(&v4l2_close) close;
    decltype(&v4l2_ioctl) ioctl;
    decltype(&v4l2_mmap) mmap;
    decltype(&v4l2_munmap) munmap;

    // The library, loaded on the first call (from any thread); nullptr, with
    // an error in the log, when it cannot be loaded.
    static const V4L2Library* load();
};

}  // namespace platform
