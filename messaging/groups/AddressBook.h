#pragma once
// One entry of the address book: the contact's name with its index letter,
// photo and telephone numbers. The invitation, intercom-creation and contact
// lists show an entry's name, photo and first number.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class UIImage;
}

class AddressBook {
public:
    // A telephone number with its label ("CELL", "WORK", ...; empty when the
    // address book gives none).
    struct Phone {
        std::string label;
        std::string number;
    };

    const std::string& name() const { return name_; }
    // Sets the name and its index letter.
    void setName(std::string name);
    // The index letter of the name: the upper-case pinyin initial of a
    // Chinese first character, a Latin first letter upper-cased, else "#".
    const std::string& firstLetter() const { return firstLetter_; }

    // The number the lists show: the first one; empty when there is none.
    std::string firstPhone() const;

    // The contact's photo; null when it has none.
    std::shared_ptr<platform::UIImage> head;
    // The numbers in the order the address book holds them, each with its
    // label; two numbers under one label are both kept.
    std::vector<Phone> phones;
    // Further details; nothing reads or writes them.
    std::map<std::string, std::string> others;

private:
    std::string name_;
    std::string firstLetter_ = "#";
};
