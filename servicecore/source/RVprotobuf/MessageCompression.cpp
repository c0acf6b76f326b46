/*
 * Compresses message bodies above a size limit for sending and inflates received ones. The
 * optional length that goes with the content is the mark of compression: without it the content is
 * plain text in both directions.
 */
#include "servicecore/source/RVprotobuf/MessageCompression.h"

#include "servicecore/source/RVprotobuf/WireLimits.h"

#include <limits>
#include <vector>

#include <zlib.h>

namespace wire {

MessageBody encodeMessageBody(std::string_view text) {
    // The length is carried in 32 bits, so a longer text stays plain.
    if (text.size() <= kPlainBodyLimit || text.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {std::string(text), std::nullopt};
    }
    const auto sourceLength = static_cast<uLong>(text.size());
    // compressBound gives the worst case, so the output fits even when the text does not shrink;
    // compress2 then puts the real length in its place.
    uLongf compressedLength = compressBound(sourceLength) + 1;
    std::string compressed(compressedLength, '\0');
    const int result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedLength,
                                 reinterpret_cast<const Bytef*>(text.data()), sourceLength, kBodyCompressionLevel);
    if (result != Z_OK) {
        return {std::string(text), std::nullopt};
    }
    compressed.resize(compressedLength);
    return {std::move(compressed), static_cast<std::uint32_t>(text.size())};
}

std::string decodeMessageBody(std::string_view content, std::optional<std::uint32_t> uncompressedLength) {
    return inflateMessageBody(content, uncompressedLength).value_or(std::string(content));
}

std::optional<std::string> inflateMessageBody(std::string_view content,
                                              std::optional<std::uint32_t> uncompressedLength) {
    if (!uncompressedLength || *uncompressedLength == 0) {
        // An announced length of 0 counts as plain, like a missing one.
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
    // With 100 announced the buffer has 101 bytes: a stream of 101 inflates but is refused here, a
    // longer one fails in uncompress, and a shorter one is accepted and trimmed.
    if (result != Z_OK || inflatedLength > *uncompressedLength) {
        return std::nullopt;
    }
    inflated.resize(inflatedLength);
    return inflated;
}

}  // namespace wire
