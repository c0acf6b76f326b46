#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

// Message texts longer than this many bytes travel zlib-compressed.
inline constexpr std::size_t kPlainBodyLimit = 200;
inline constexpr int kBodyCompressionLevel = 6;

// The body as it goes on the wire: the content bytes and, when they hold a
// zlib stream, the length of the text before compression.
struct MessageBody {
    std::string content;
    std::optional<std::uint32_t> uncompressedLength;
};

// A text of at most kPlainBodyLimit bytes goes plain; a longer one is
// compressed at level 6 (as compress2 would, with one stream per thread), or
// goes plain when compression fails.
MessageBody encodeMessageBody(std::string_view text);

// Reads a received body. When a non-zero uncompressed length is given the
// content is inflated into at most that many bytes; a stream that does not
// inflate, or whose length exceeds the frame limit, is taken as plain text.
std::string decodeMessageBody(std::string_view content, std::optional<std::uint32_t> uncompressedLength);

// The inflated body, or nothing when the content was announced as compressed
// (a non-zero uncompressed length) and does not inflate within that length
// or the frame limit. Content without such a length comes back unchanged.
std::optional<std::string> inflateMessageBody(std::string_view content,
                                              std::optional<std::uint32_t> uncompressedLength);

}  // namespace wire
