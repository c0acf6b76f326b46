#pragma once
// The address book of the device. Linux has none, so the book is the file
// contacts.vcf (vCard) in the data directory; access is granted without a
// question, and no file means an empty book. Entries are read once and kept
// until clearAllData. Main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

class AddressBook;

class AddressBookManager {
public:
    // Index letter ("#", "A" to "Z") to the entries under it, in the order read.
    using Grouping = std::map<std::string, std::vector<std::shared_ptr<AddressBook>>>;

    static AddressBookManager& sharedInstance();

    // Every entry of the book, read on first use.
    const std::vector<std::shared_ptr<AddressBook>>& allContacts();
    // The entries grouped by index letter, built once and kept.
    const Grouping& allContactsBySorted();
    // A new grouping on every call (its lists may be changed by the caller;
    // the entries are shared with the book).
    Grouping NewallContactsBySorted();
    // The first entry with a number equal to the given one; null when none.
    std::shared_ptr<AddressBook> checkAddressBook(const std::string& number);
    // Forgets the entries and the grouping: the next use reads the file again.
    void clearAllData();

private:
    AddressBookManager() = default;

    bool read_ = false;
    std::vector<std::shared_ptr<AddressBook>> allContactArray_;
    bool sorted_ = false;
    Grouping allContactDictionary_;
};
