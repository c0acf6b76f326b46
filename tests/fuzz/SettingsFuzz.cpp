// Feeds arbitrary bytes as the data directory's settings.json (the bundle has
// none) and reads a few keys of every type, checking that an integer setting
// reads as the same real.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/Settings.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// A bundle without settings and a data directory for the file under test.
struct Home {
    Home() { fuzz::silenceLog(); }
    foundation_test::ResourceDirectory resources;
    foundation_test::DataDirectory data;
};

const char* const kKeys[] = {"", "a", "HOST_RELEASE", "CERTIFICATE_AUTHORITY_FILE", "HTTP_MAX_REPLY_BYTES"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Home home;
    fuzz::writeFile(home.data.path() / "settings.json", data, size);
    platform::Settings& settings = platform::Settings::shared();
    settings.reload();
    for (const char* key : kKeys) {
        settings.string(key, "default");
        settings.boolean(key, false);
        std::int64_t integer = settings.integer(key, 1);
        bool holdsInteger = integer == settings.integer(key, 2);
        double real = settings.real(key, 0.5);
        if (holdsInteger && real != static_cast<double>(integer)) std::abort();
    }
    return 0;
}
