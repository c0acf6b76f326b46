// Feeds arbitrary bytes as the address book's contacts.vcf and reads every
// entry's name, index letter, photo and numbers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "messaging/AddressBookReader.h"
#include "messaging/groups/AddressBook.h"
#include "platform/ui/UIImage.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct Home {
    Home() { fuzz::silenceLog(); }
    foundation_test::TemporaryDirectory directory;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Home home;
    const auto file = home.directory.path() / "contacts.vcf";
    fuzz::writeFile(file, data, size);
    for (const auto& entry : readAddressBookFile(file)) {
        // Every kept card has a name or a number, and a one-character index.
        if (entry->name().empty() && entry->phones.empty()) std::abort();
        if (entry->firstLetter().size() != 1) std::abort();
        if (entry->head) entry->head->size();
    }
    return 0;
}
