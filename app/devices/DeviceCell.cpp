/*
 * Builds the row's labels and pictures once in make() and refills them through configureCell
 * whenever the table hands the cell out again. Since cells are reused, configureCell sets the
 * texts, the picture and the badge afresh each time, so nothing of an earlier row remains. The
 * badge views are created for the first bound device and then kept, attached or detached as
 * needed.
 */
#include "app/devices/DeviceCell.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

std::shared_ptr<DeviceCell> DeviceCell::make(UITableViewCellStyle style, std::string reuseIdentifier) {
    auto cell = std::make_shared<DeviceCell>(style, std::move(reuseIdentifier));
    cell->layout();
    return cell;
}

void DeviceCell::layout() {
    setBackgroundColor(ColorConstants::color2());
    auto content = contentView();
    const double width = Constants::SCREEN_WIDTH() * 4 / 5;
    labelModel = std::make_shared<UILabel>();
    labelModel->setFrame(CGRectMake(15, 37, width, 25));
    labelModel->setFont(FontConstants::font14());
    labelModel->setTextColor(ColorConstants::color3());
    labelModel->setTextAlignment(NSTextAlignment::Left);
    labelName = std::make_shared<UILabel>();
    labelName->setFrame(CGRectMake(15, 55, width, 25));
    labelName->setFont(FontConstants::font13());
    labelName->setTextColor(ColorConstants::color4());
    labelName->setTextAlignment(NSTextAlignment::Left);
    img = std::make_shared<UIImageView>();
    auto shadow = std::make_shared<UIImageView>(UIImage::imageNamed("DeviceShadow"));
    // Subviews added later are drawn on top, so the shadow lies over the picture and both lie over
    // the labels.
    content->addSubview(labelModel);
    content->addSubview(labelName);
    content->addSubview(img);
    content->addSubview(shadow);
    img->constraints().top(content->topAnchor()).right(content->rightAnchor());
    shadow->constraints().bottom(content->bottomAnchor()).width(Constants::SCREEN_WIDTH());
}

void DeviceCell::configureCell(const DeviceModel& device) {
    labelModel->setText(device.model.value_or(""));
    labelName->setText(device.name.value_or(""));
    // A null image clears the picture that a reused cell still holds from its previous row.
    img->setImage(device.imgName ? UIImage::imageNamed(*device.imgName) : nullptr);
    if (device.isbind)
        addBindText();
    else
        removeBindText();
}

void DeviceCell::addBindText() {
    // A badge still attached from an earlier row is left alone, which avoids adding its
    // constraints a second time.
    if (backView && backView->superview()) return;
    if (!backView) {
        backView = std::make_shared<UIView>();
        // Half the badge's height of 15, which gives fully rounded ends.
        backView->layer().cornerRadius = 7.5;
        backView->setBackgroundColor(ColorConstants::colorWithHexString("#f96729"));
        labelBind = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color2());
        labelBind->setTextAlignment(NSTextAlignment::Center);
        labelBind->setText(TextConstants::bound());
        backView->addSubview(labelBind);
        labelBind->constraints().top(backView->topAnchor()).left(backView->leftAnchor()).width(40).height(15);
    }
    auto content = contentView();
    content->addSubview(backView);
    backView->constraints().top(content->topAnchor(), 79).left(content->leftAnchor(), 15).width(40).height(15);
}

void DeviceCell::removeBindText() {
    if (backView) backView->removeFromSuperview();
}
