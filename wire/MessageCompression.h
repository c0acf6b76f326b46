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
    // zlib's result when compression was tried (Z_OK when it succeeded).
    std::optional<int> compressResult;
};

// An inflate that was run: zlib's result, the bytes it reported and the
// bytes it was given.
struct BodyInflation {
    int result = 0;
    std::size_t inflatedLength = 0;
    std::size_t contentLength = 0;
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
// inflation, when given, tells of the inflate that was run.
std::optional<std::string> inflateMessageBody(std::string_view content, std::optional<std::uint32_t> uncompressedLength,
                                              std::optional<BodyInflation>* inflation = nullptr);

}  // namespace wire
