#pragma once
// Reads one bar code or QR code from a grey frame with zbar: only the region
// of interest is looked at, only QR, EAN-13, EAN-8, Code 128, Code 39 and
// Code 93 are read, and the first symbol found counts, when it carries text.
// zbar is loaded when the first reader is made; without it nothing is read.

#include "app/devices/CaptureDevice.h"

#include <optional>
#include <string>

namespace zbar {
struct zbar_image_scanner_s;
}

namespace devices {

// A rectangle in fractions of the frame's width and height.
struct FrameRegion {
    double x = 0, y = 0, width = 1, height = 1;
};

class CodeReader {
public:
    CodeReader();
    ~CodeReader();
    CodeReader(const CodeReader&) = delete;
    CodeReader& operator=(const CodeReader&) = delete;

    std::optional<std::string> read(const GreyFrame& frame, FrameRegion region = {});

private:
    zbar::zbar_image_scanner_s* scanner_;
};

}  // namespace devices
