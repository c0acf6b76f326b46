#pragma once
// The menus of the health profile screen's base rows: the head image's
// ("拍照" when there is a camera, "从相册选择") and the sex's ("男", "女"). A
// new sex changes the loaded profile and the row's text. It owns the menu on
// screen. Main thread.

#include "platform/ui/UIAlertController.h"

#include <cstdint>
#include <memory>
#include <vector>

class HealthProfileForm;
class HealthProfilePhotos;

class HealthProfileMenus : public std::enable_shared_from_this<HealthProfileMenus> {
public:
    struct Parts {
        std::weak_ptr<platform::UIViewController> screen;
        std::weak_ptr<HealthProfileForm> form;
        std::weak_ptr<HealthProfilePhotos> photos;
    };
    void build(Parts parts);
    void nodeBaseHeadImgClickAction();
    void nodeBaseGenderClickAction();

private:
    void presentMenu(const std::vector<std::shared_ptr<platform::UIAlertAction>>& actions);
    void chooseSex(std::int64_t sex);

    Parts parts_;
    std::shared_ptr<platform::UIAlertController> genderMenu_;
};
