/*
 * Keeps the index letter in step with the name, using "#" when the conversion gives none.
 */
#include "messaging/groups/AddressBook.h"

#include "messaging/KCPinyinHelper.h"

void AddressBook::setName(std::string name) {
    name_ = std::move(name);
    firstLetter_ = KCPinyinHelper::quickConvert(name_).value_or("#");
}

std::string AddressBook::firstPhone() const { return phones.empty() ? std::string() : phones.front().number; }
