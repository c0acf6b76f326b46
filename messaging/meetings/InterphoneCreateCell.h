#pragma once
// A contact row of the intercom creation screen: photo, name, first number
// and the tick image (tag 1000 + row).

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class AddressBook;

class InterphoneCreateCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InterphoneCreateCellidentifier";
    static constexpr int kTickTag = 1000;

    static std::shared_ptr<InterphoneCreateCell> make();
    // Shows the contact in the row, ticked or not.
    void show(const AddressBook& contact, int row, bool ticked);

    std::shared_ptr<platform::UIImageView> portraitImg;
    std::shared_ptr<platform::UILabel> nameLabel;
    std::shared_ptr<platform::UILabel> numberLabel;
    std::shared_ptr<platform::UIImageView> selecImage;

    using platform::UITableViewCell::UITableViewCell;
};
