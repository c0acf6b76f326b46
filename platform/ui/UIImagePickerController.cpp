#include "platform/ui/UIImagePickerController.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace platform {

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType) { return true; }

void UIImagePickerController::finishPicking(const std::shared_ptr<UIImage>& image) {
    auto keep = selfAs<UIImagePickerController>();
    UIImagePickerInfo info{image, allowsEditing ? image : nullptr};
    if (auto d = delegate())
        d->didFinishPickingMediaWithInfo(*this, info);
    else
        dismissViewControllerAnimated(true);
}

void UIImagePickerController::cancel() {
    auto keep = selfAs<UIImagePickerController>();
    if (auto d = delegate())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}

void UIImagePickerController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 100, view->frame().width(), 20));
    label->setText(sourceType == UIImagePickerControllerSourceType::Camera ? "相机" : "照片");
    view->addSubview(label);
    auto cancelButton = std::make_shared<UIButton>();
    cancelButton->setTitle("取消");
    cancelButton->setFrame(CGRectMake(16, 30, 60, 30));
    std::weak_ptr<UIImagePickerController> weak = selfAs<UIImagePickerController>();
    cancelButton->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->cancel();
    });
    view->addSubview(cancelButton);
}

}  // namespace platform
