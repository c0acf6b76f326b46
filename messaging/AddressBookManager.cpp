/*
 * Holds the contacts of the device in one shared object and answers lookups from memory. The list
 * is loaded on first use, the grouped form is built from that list on demand, and a number search
 * walks the same list. Separate flags record what has been loaded, so an empty book is not read
 * again.
 */
#include "messaging/AddressBookManager.h"

#include "messaging/AddressBookReader.h"
#include "messaging/groups/AddressBook.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ThreadCheck.h"

namespace {

AddressBookManager::Grouping grouped(const std::vector<std::shared_ptr<AddressBook>>& entries) {
    AddressBookManager::Grouping grouping;
    // operator[] creates a letter's list when its first entry arrives, so a letter without entries
    // has no key.
    for (const auto& entry : entries) grouping[entry->firstLetter()].push_back(entry);
    return grouping;
}

}  // namespace

AddressBookManager& AddressBookManager::sharedInstance() {
    static AddressBookManager manager;
    return manager;
}

const std::vector<std::shared_ptr<AddressBook>>& AddressBookManager::allContacts() {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (!read_) {
        allContactArray_ = readAddressBookFile(platform::Paths::dataDirectory() / "contacts.vcf");
        read_ = true;
    }
    return allContactArray_;
}

const AddressBookManager::Grouping& AddressBookManager::allContactsBySorted() {
    if (!sorted_) {
        allContactDictionary_ = grouped(allContacts());
        sorted_ = true;
    }
    return allContactDictionary_;
}

AddressBookManager::Grouping AddressBookManager::NewallContactsBySorted() { return grouped(allContacts()); }

std::shared_ptr<AddressBook> AddressBookManager::checkAddressBook(const std::string& number) {
    for (const auto& entry : allContacts())
        for (const auto& phone : entry->phones)
            if (phone.number == number) return entry;
    return nullptr;
}

void AddressBookManager::clearAllData() {
    VELTRONA_ASSERT_MAIN_THREAD();
    read_ = false;
    sorted_ = false;
    // References handed out earlier by allContacts and allContactsBySorted lose their contents
    // here; an entry lives on while a caller holds its shared_ptr.
    allContactArray_.clear();
    allContactDictionary_.clear();
}
