#pragma once
// The knowledge tab (third tab of the main screen): one lesson page per
// knowledge class under a menu row of the class names. The classes are asked
// for once, when the view loads: after a failed request (its toast) the tab
// has no pages until the application starts again. While the screen is the
// tab bar's delegate, the members and community tabs pass the audit gate
// first.

#include "app/learning/FirstClassBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/MenuPagingController.h"
#include "platform/ui/UITabBarController.h"

#include <memory>
#include <string>
#include <vector>

class KnowledgeMainVC : public BaseViewController,
                        public FirstClassBLDelegate,
                        public platform::UITabBarControllerDelegate {
public:
    const std::shared_ptr<FirstClassBL>& firstClassBL() const { return firstClassBL_; }
    // The pages' container, once the classes have arrived.
    const std::shared_ptr<MenuPagingController>& pages() const { return pages_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void listFirstClassFinished(const std::vector<std::string>& firstClasses) override;
    bool shouldSelectViewController(platform::UITabBarController& tabBarController,
                                    platform::UIViewController& viewController) override;

private:
    void initView(const std::vector<std::string>& firstClasses);

    std::shared_ptr<FirstClassBL> firstClassBL_;
    std::shared_ptr<MenuPagingController> pages_;
};
