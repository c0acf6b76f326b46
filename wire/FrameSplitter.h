#pragma once
// Splits the byte stream of the connector link into frames: a base-128
// varint length (up to 10 bytes) and that many bytes. A length of 0 is a
// keep-alive beat. A length above 1,048,576 bytes, or a length prefix that
// does not end within 10 bytes, is a framing error after which the stream
// cannot be read on.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wire/WireLimits.h"

class FrameSplitter {
public:
    static constexpr std::uint64_t kMaxFrameLength = wire::kFrameLimit;

    class Sink {
    public:
        virtual ~Sink() = default;
        // A complete frame, length prefix included.
        virtual void onFrame(const std::uint8_t* frame, std::size_t length) = 0;
        virtual void onBeat() = 0;
    };

    // Takes received bytes and hands every complete frame and beat to the
    // sink. Returns false on a framing error; the splitter then keeps failing.
    bool feed(const std::uint8_t* data, std::size_t length, Sink& sink);
    // Bytes of an incomplete frame waiting for the rest.
    std::size_t buffered() const { return buffer_.size(); }

private:
    std::size_t consume(const std::uint8_t* data, std::size_t length, Sink& sink);

    std::vector<std::uint8_t> buffer_;
    bool failed_ = false;
};
