#pragma once
// Reads a vCard file (2.1 or 3.0) into address-book entries: the full name
// (else the structured name, else the first number), the inline photo and
// the telephone numbers. Each card is parsed on its own from the lines the
// parser can take safely (VCardText.h); cards with neither a name nor a
// number are skipped; a missing, unreadable or larger than 64 MiB file
// gives no entries.

#include <filesystem>
#include <memory>
#include <vector>

class AddressBook;

std::vector<std::shared_ptr<AddressBook>> readAddressBookFile(const std::filesystem::path& file);
