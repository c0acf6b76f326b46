// Feeds arbitrary bytes as a request head to the reader of the sandbox's
// plain HTTP servers (the file server's): a head it takes has a method and
// a path, no more header fields than the limit, and a content length of at
// most 15 digits.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/sandbox/files/PlainHttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const auto request = sandbox::parseRequestHead(head);
    if (!request) return 0;
    require(size <= sandbox::kMaxHeadBytes && head.ends_with("\r\n\r\n"));
    require(request->headers.size() <= sandbox::kMaxHeaders);
    require(request->contentLength < 1000000000000000ull);
    require(sandbox::url_decode(request->path).size() <= request->path.size());
    return 0;
}
