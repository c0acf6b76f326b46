#include "app/ApplicationScreens.h"

#include "app/account/AccountPlaceholders.h"
#include "app/account/GuideVC.h"
#include "app/account/RootVC.h"
#include "app/core/FeatureScreens.h"
#include "app/core/LoginManager.h"
#include "app/learning/KnowledgeMainVC.h"
#include "app/members/EnterMemberVC.h"
#include "app/members/HomePageMainVC.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/HomeViewController.h"

void registerApplicationScreens() {
    FeatureScreens screens;
    screens.startScreen = [] { return std::make_shared<RootVC>(); };
    screens.guide = [] { return std::make_shared<GuideVC>(); };
    screens.homeTab = [] { return std::make_shared<HomePageMainVC>(); };
    screens.membersTab = [] { return std::make_shared<HomeViewController>(); };
    screens.knowledgeTab = [] { return std::make_shared<KnowledgeMainVC>(); };
    screens.meTab = [] { return std::make_shared<MeMainVC>(); };
    screens.quickUseMemberEntry = [] { return std::make_shared<EnterMemberVC>(true); };
    FeatureScreens::registerScreens(std::move(screens));
    BaseViewController::setAuditInfoScreenMaker([] { return std::make_shared<AuditInfoVC>(); });
    LoginManager::sharedInstance()->setIMDelegate(DeviceDelegateHelper::sharedInstance());
}
