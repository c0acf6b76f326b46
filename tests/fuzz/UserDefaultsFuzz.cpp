// Feeds arbitrary bytes as the user-defaults file, reads it, writes every
// value back with one change and reads the file again: each value read the
// first time must survive the write unchanged (an undefined real as one).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Drives the shared defaults object through load, read, write and reload on a single file, and
// aborts when a value differs afterwards. The entry point writes the input, snapshots the probed
// keys, sets one further key, reloads and compares the second reading with the snapshot through
// the same() overloads. The directory and the defaults object outlive a single input, so each run
// must replace the file and reload before it reads.
struct Home {
    Home() { fuzz::silenceLog(); }
    foundation_test::DataDirectory data;
};

// NaN compares unequal to itself, so a plain == would report a NaN that came back intact as lost.
bool sameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Recurses because a NaN may sit deep inside a list or dictionary, where the value's own == would
// not accept it.
bool same(const platform::PlistValue& a, const platform::PlistValue& b) {
    if (const auto* real = a.real()) return b.real() && sameReal(*real, *b.real());
    if (const auto* date = a.date()) {
        return b.date() && sameReal(date->timeIntervalSince1970(), b.date()->timeIntervalSince1970());
    }
    if (const auto* array = a.array()) {
        const auto* other = b.array();
        // The four-iterator form also fails on different lengths, so a dropped or added element
        // counts as a difference.
        return other && std::equal(array->begin(), array->end(), other->begin(), other->end(), same);
    }
    if (const auto* dictionary = a.dictionary()) {
        const auto* other = b.dictionary();
        return other &&
               std::equal(dictionary->begin(), dictionary->end(), other->begin(), other->end(),
                          [](const auto& x, const auto& y) { return x.first == y.first && same(x.second, y.second); });
    }
    return a == b;
}

bool same(const std::optional<platform::PlistValue>& a, const std::optional<platform::PlistValue>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

const char* const kKeys[] = {"", "a", "b", "c", "text", "number", "list", "dictionary"};
// Must stay out of kKeys, or the write itself would change a value that is compared.
constexpr const char* kChangedKey = "written";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Home home;
    platform::NSUserDefaults& defaults = platform::NSUserDefaults::standardUserDefaults();
    fuzz::writeFile(home.data.path() / "Library" / "Preferences" / "defaults.json", data, size);
    defaults.reload();

    std::vector<std::optional<platform::PlistValue>> before;
    for (const char* key : kKeys) {
        before.push_back(defaults.objectForKey(key));
        // The typed getters' results are dropped: they run here to meet values of any other type.
        defaults.stringForKey(key);
        defaults.integerForKey(key);
        defaults.doubleForKey(key);
        defaults.boolForKey(key);
        defaults.dateForKey(key);
        defaults.dataForKey(key);
        defaults.arrayForKey(key);
        defaults.dictionaryForKey(key);
    }
    defaults.setInteger(1, kChangedKey);
    defaults.reload();
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (!same(defaults.objectForKey(kKeys[i]), before[i])) std::abort();
    }
    return 0;
}
