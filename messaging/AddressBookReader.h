#pragma once
// Reads a vCard file (2.1 or 3.0) into address-book entries: the full name
// (else the structured name), the inline photo and the telephone numbers.
// Cards without a name and a number are skipped; a missing or unreadable
// file gives no entries.

#include <filesystem>
#include <memory>
#include <vector>

class AddressBook;

std::vector<std::shared_ptr<AddressBook>> readAddressBookFile(const std::filesystem::path& file);
