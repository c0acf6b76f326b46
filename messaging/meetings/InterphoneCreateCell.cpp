/*
 * Builds a contact row once and refills it for whichever contact it has to display, so make holds
 * the fixed layout and images while show sets what differs between contacts, the tick included.
 */
#include "messaging/meetings/InterphoneCreateCell.h"

#include "messaging/groups/AddressBook.h"

using namespace platform;

std::shared_ptr<InterphoneCreateCell> InterphoneCreateCell::make() {
    auto cell = std::make_shared<InterphoneCreateCell>(UITableViewCellStyle::Default, kReuseIdentifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // The labels stop 10 points short of the cell's right edge: at the fallback width of 320 they
    // start at 70, are 240 wide and end at 310. The fallback applies when the new cell reports no
    // width.
    const CGFloat width = cell->frame().width() > 0 ? cell->frame().width() : 320;
    cell->portraitImg = std::make_shared<UIImageView>(UIImage::imageNamed("personal_portrait"));
    cell->portraitImg->setFrame(CGRectMake(20, 10, 45, 45));
    cell->portraitImg->setContentMode(UIViewContentMode::ScaleAspectFit);
    cell->nameLabel = std::make_shared<UILabel>(CGRectMake(70, 10, width - 80, 25));
    cell->numberLabel = std::make_shared<UILabel>(CGRectMake(70, 35, width - 80, 15));
    cell->numberLabel->setFont(UIFont::systemFontOfSize(13));
    cell->numberLabel->setTextColor(UIColor::grayColor());
    cell->selecImage = std::make_shared<UIImageView>(UIImage::imageNamed("select_account_list_unchecked"));
    cell->selecImage->setFrame(CGRectMake(280, 20, 24.5, 24.5));
    for (const auto& view : std::initializer_list<std::shared_ptr<UIView>>{cell->portraitImg, cell->nameLabel,
                                                                           cell->numberLabel, cell->selecImage}) {
        cell->contentView()->addSubview(view);
    }
    return cell;
}

void InterphoneCreateCell::show(const AddressBook& contact, int row, bool ticked) {
    portraitImg->setImage(contact.head);
    nameLabel->setText(contact.name());
    numberLabel->setText(contact.firstPhone());
    // The caller's row counts within its section, so row 3 gets tag 1003 in whichever section it
    // stands.
    selecImage->setTag(kTickTag + row);
    selecImage->setImage(UIImage::imageNamed(ticked ? "select_account_list_checked" : "select_account_list_unchecked"));
}
