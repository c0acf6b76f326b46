#pragma once
// The screens of the features that the core and the lower features open
// without depending on the libraries that hold them: the start and guide
// screens for start-up, the roots of the main screen's tabs, and the member
// entry screen that quick use opens. The application registers the makers
// once at start-up, before the first screen is shown; an unregistered maker
// makes nothing.

#include "app/core/BaseViewController.h"

#include <functional>
#include <memory>

struct FeatureScreens {
    using Maker = std::function<std::shared_ptr<platform::UIViewController>()>;

    Maker startScreen;   // RootVC
    Maker guide;         // GuideVC
    Maker homeTab;       // HomePageMainVC
    Maker membersTab;    // HomeViewController
    Maker knowledgeTab;  // KnowledgeMainVC
    Maker meTab;         // MeMainVC
    // EnterMemberVC in quick-use mode.
    std::function<std::shared_ptr<BaseViewController>()> quickUseMemberEntry;

    static const FeatureScreens& shared();
    static void registerScreens(FeatureScreens screens);

    // The maker's screen, or none when the maker is not registered.
    static std::shared_ptr<platform::UIViewController> make(const Maker& maker) { return maker ? maker() : nullptr; }
};
