#include "wire/MessageCompression.h"

#include "wire/WireLimits.h"

#include <limits>
#include <vector>

#include <zlib.h>

namespace wire {
namespace {

// The deflate stream of one sending thread, reset between messages. A fresh
// stream for every message would allocate and free its whole state (some
// 256 KiB) each time. The output is that of compress2 at the same level.
class DeflateStream {
public:
    DeflateStream() { ready_ = deflateInit(&stream_, kBodyCompressionLevel) == Z_OK; }
    ~DeflateStream() {
        if (ready_) deflateEnd(&stream_);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Z_OK, or zlib's code when the text could not be compressed.
    int compress(std::string_view text, std::string& out) {
        if (!ready_) return Z_MEM_ERROR;
        if (const int reset = deflateReset(&stream_); reset != Z_OK) return reset;
        const auto sourceLength = static_cast<uLong>(text.size());
        out.assign(deflateBound(&stream_, sourceLength), '\0');
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = static_cast<uInt>(sourceLength);
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        const int result = deflate(&stream_, Z_FINISH);
        if (result != Z_STREAM_END) return result == Z_OK ? Z_BUF_ERROR : result;
        out.resize(stream_.total_out);
        return Z_OK;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

MessageBody encodeMessageBody(std::string_view text) {
    if (text.size() <= kPlainBodyLimit || text.size() > std::numeric_limits<uInt>::max()) {
        return {std::string(text), std::nullopt};
    }
    thread_local DeflateStream stream;
    std::string compressed;
    const int result = stream.compress(text, compressed);
    if (result != Z_OK) {
        return {std::string(text), std::nullopt, result};
    }
    return {std::move(compressed), static_cast<std::uint32_t>(text.size()), result};
}

std::string decodeMessageBody(std::string_view content, std::optional<std::uint32_t> uncompressedLength) {
    return inflateMessageBody(content, uncompressedLength).value_or(std::string(content));
}

std::optional<std::string> inflateMessageBody(std::string_view content, std::optional<std::uint32_t> uncompressedLength,
                                              std::optional<BodyInflation>* inflation) {
    if (!uncompressedLength || *uncompressedLength == 0) {
        return std::string(content);
    }
    if (*uncompressedLength > kFrameLimit) {
        return std::nullopt;
    }
    // One spare byte, so that a stream longer than announced fails instead of
    // being cut silently.
    uLongf inflatedLength = static_cast<uLongf>(*uncompressedLength) + 1;
    std::string inflated(inflatedLength, '\0');
    const int result = uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                                  reinterpret_cast<const Bytef*>(content.data()), static_cast<uLong>(content.size()));
    if (inflation) *inflation = BodyInflation{result, static_cast<std::size_t>(inflatedLength), content.size()};
    if (result != Z_OK || inflatedLength > *uncompressedLength) {
        return std::nullopt;
    }
    inflated.resize(inflatedLength);
    return inflated;
}

}  // namespace wire
