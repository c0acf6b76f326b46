/*
 * Finds the libv4l2 functions at run time and offers them as one table, all or nothing.
 */
#include "platform/camera/V4L2Library.h"

#include "platform/foundation/LoadedLibrary.h"

namespace platform {

namespace {

const V4L2Library* loadOnce() {
    static const LoadedLibrary library("libv4l2.so.0");
    static V4L2Library v4l2;
    const bool complete = library.lookUp("v4l2_fd_open", v4l2.fd_open) && library.lookUp("v4l2_close", v4l2.close) &&
                          library.lookUp("v4l2_ioctl", v4l2.ioctl) && library.lookUp("v4l2_mmap", v4l2.mmap) &&
                          library.lookUp("v4l2_munmap", v4l2.munmap);
    return complete ? &v4l2 : nullptr;
}

}  // namespace

const V4L2Library* V4L2Library::load() {
    // The static runs the search once, even with several threads calling, and a failure is
    // remembered too: later calls return nullptr without another try.
    static const V4L2Library* const library = loadOnce();
    return library;
}

}  // namespace platform
