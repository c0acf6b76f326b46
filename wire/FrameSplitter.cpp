/*
 * Cuts a received byte stream into length-prefixed frames and beats. While nothing is held back,
 * feed runs consume straight over the caller's bytes; otherwise it appends them to buffer_ and
 * runs consume over that. Either way the unused tail waits in buffer_ for the next call. A framing
 * error sets failed_, which nothing here resets.
 */
#include "wire/FrameSplitter.h"

namespace {
enum class Prefix { Complete, Incomplete, Malformed };

Prefix readLength(const std::uint8_t* data, std::size_t length, std::uint64_t& value, std::size_t& prefixBytes) {
    value = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == length) return Prefix::Incomplete;
        // Low seven bits come first: AC 02 gives 0x2C + (2 << 7) = 300.
        value |= static_cast<std::uint64_t>(data[i] & 0x7F) << (7 * i);
        if ((data[i] & 0x80) == 0) {
            prefixBytes = i + 1;
            return Prefix::Complete;
        }
    }
    return Prefix::Malformed;
}
}  // namespace

// Hands out the frames at the start of data; returns the bytes used, or
// length + 1 after a framing error.
std::size_t FrameSplitter::consume(const std::uint8_t* data, std::size_t length, Sink& sink) {
    std::size_t used = 0;
    while (used < length) {
        std::uint64_t frameLength = 0;
        std::size_t prefixBytes = 0;
        Prefix prefix = readLength(data + used, length - used, frameLength, prefixBytes);
        // One more than length can't be a count of used bytes, so feed recognises the error by it.
        // Frames ahead of the bad prefix have already reached the sink.
        if (prefix == Prefix::Malformed) return length + 1;
        if (prefix == Prefix::Incomplete) break;
        if (frameLength > kMaxFrameLength) return length + 1;
        if (frameLength == 0) {
            used += prefixBytes;
            sink.onBeat();
            continue;
        }
        std::size_t total = prefixBytes + static_cast<std::size_t>(frameLength);
        // used still points at the prefix, so the next call reads the length again: with 301 bytes
        // of a 302-byte frame, all 301 are kept.
        if (length - used < total) break;
        sink.onFrame(data + used, total);
        used += total;
    }
    return used;
}

bool FrameSplitter::feed(const std::uint8_t* data, std::size_t length, Sink& sink) {
    if (failed_) return false;
    std::size_t used;
    if (buffer_.empty()) {
        used = consume(data, length, sink);
        if (used > length) {
            failed_ = true;
            return false;
        }
        buffer_.assign(data + used, data + length);
        return true;
    }
    buffer_.insert(buffer_.end(), data, data + length);
    // The sink gets pointers into buffer_, good only during the callback; calling feed from there
    // could move the bytes under this loop.
    used = consume(buffer_.data(), buffer_.size(), sink);
    if (used > buffer_.size()) {
        failed_ = true;
        buffer_.clear();
        return false;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}
