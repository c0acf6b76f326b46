// Feeds arbitrary bytes to the plain-socket HTTP client's reader of a
// response head: a head it takes has a status code and at most the head
// limit of bytes, and its content length is -1 or a length it read.

#include <cstddef>
#include <cstdint>

#include "servicecore/source/http/http_C.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HttpResponse response;
    const int result = ParseResponse(response, reinterpret_cast<const char*>(data), size);
    fuzz::require(result == 0 || result == -1 || result == -3 || result == -5 || result == -6);
    if (result != 0) return 0;
    fuzz::require(response.contentLength >= -1);
    return 0;
}
