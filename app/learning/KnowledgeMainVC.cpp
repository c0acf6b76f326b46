/*
 * Turns the list of class names into a paged set of lesson screens, and guards two tabs of the tab
 * bar. The request starts in viewDidLoad, and its reply builds all pages at once in initView.
 */
#include "app/learning/KnowledgeMainVC.h"

#include "app/learning/LessonVC.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

void KnowledgeMainVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::tabKnowledge());
    firstClassBL_ = FirstClassBL::make();
    firstClassBL_->setDelegate(selfAs<KnowledgeMainVC>());
    firstClassBL_->listFirstClass();
}

void KnowledgeMainVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    removeBackNavAndShowTabBar();
    // The tab bar has one delegate, so the role is claimed again at each appearance in case
    // another screen has taken it.
    if (auto tabs = tabBarController()) tabs->setDelegate(selfAs<KnowledgeMainVC>());
}

void KnowledgeMainVC::listFirstClassFinished(const std::vector<std::string>& firstClasses) { initView(firstClasses); }

void KnowledgeMainVC::initView(const std::vector<std::string>& firstClasses) {
    std::vector<std::shared_ptr<UIViewController>> lessonPages;
    for (const std::string& firstClass : firstClasses) {
        auto page = std::make_shared<LessonVC>();
        page->setTitle(firstClass);
        // The same name serves as the menu title and as the class whose lessons the page loads.
        page->setFirstClass(firstClass);
        lessonPages.push_back(page);
    }
    pages_ = MenuPagingController::make(std::move(lessonPages), 0, selfAs<KnowledgeMainVC>());
}

bool KnowledgeMainVC::shouldSelectViewController(UITabBarController& tabBarController, UIViewController& chosen) {
    const auto& tabs = tabBarController.viewControllers();
    // The members tab (index 1) and the community tab (index 3) need a passed audit.
    for (std::size_t index : {1u, 3u}) {
        // Tabs are matched by identity, and the size check covers a bar with fewer than four tabs.
        if (index < tabs.size() && tabs[index].get() == &chosen) return isAudit();
    }
    return true;
}
