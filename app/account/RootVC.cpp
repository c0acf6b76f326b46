/*
 * Lays out the start screen and starts the sign-ins that can be made from it. Loading the view
 * builds the pictures and buttons, then sends a qualifying stored session to LoginManager. The
 * login and quick-use buttons only push another screen, while the try-it button signs in through
 * LoginManager too. Both sign-ins show the shared loading overlay and end in signInFinished, which
 * takes it away.
 */
#include "app/account/RootVC.h"

#include "app/account/LoginVC.h"
#include "app/account/QuickLoginVC.h"
#include "app/core/BuildSettings.h"
#include "app/core/HMText.h"
#include "app/screens/LoginManager.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/controls/HMButton.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

std::shared_ptr<UIImageView> imageView(const char* name, const std::shared_ptr<UIView>& parent) {
    auto view = std::make_shared<UIImageView>(UIImage::imageNamed(name));
    parent->addSubview(view);
    return view;
}

// Gives both buttons of the bottom row the same outlined look. The caller still has to add the
// button to a view and place it.
std::shared_ptr<HMButton> rowButton(const std::string& title, std::function<void()> action) {
    auto button = HMButton::initWithNormalColor(UIColor::clearColor(), uicolor::color2(0.5));
    button->setTitle(title);
    button->titleLabel()->setFont(FontConstants::font14());
    button->layer().borderWidth = 1;
    button->layer().cornerRadius = 2.5;
    button->layer().borderColor = ColorConstants::color2();
    button->addTarget(UIControlEvents::TouchUpInside, std::move(action));
    return button;
}

}  // namespace

void RootVC::viewDidLoad() {
    Log::info("version code " + VERSION_CODE());
    BaseViewController::viewDidLoad();
    removeBackNavAndShowTabBar();
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
    // The views come first because signInAgainIfStored lays its overlay over this same view.
    buildView();
    signInAgainIfStored();
}

// Set at each appearance, not once at load, because the navigation bar is shared with the screens
// pushed from here.
void RootVC::viewWillAppear(bool) {
    BaseViewController::viewWillAppear(true);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(UIImage::imageNamed("None"), UIBarMetrics::Default);
        navigation->navigationBar()->setBackgroundColor(UIColor::clearColor());
    }
}

void RootVC::buildView() {
    auto root = view();
    auto background = imageView("BG", root);
    background->setFrame(Constants::SCREEN_BOUNDS());
    auto logo = imageView("Logo", root);
    // Each picture hangs from the one above: logo from 120 to 241, wordmark from 256 to 282,
    // version from 292 to 307.5. Moving the logo moves all three.
    logo->constraints().top(root->topAnchor(), 120).centerX(root->centerXAnchor()).width(121).height(121);
    auto wordmark = imageView("RootVeltrona", root);
    wordmark->constraints().top(logo->bottomAnchor(), 15).centerX(root->centerXAnchor()).width(84).height(26);
    auto version = imageView("RootVersion", root);
    version->constraints().top(wordmark->bottomAnchor(), 10).centerX(root->centerXAnchor()).width(84).height(15.5);

    // The buttons live in this controller's own view and keep their actions, so a strong capture
    // would form a cycle.
    std::weak_ptr<RootVC> weakSelf = selfAs<RootVC>();
    auto login = rowButton(HMText::loginOrRegister(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonLoginClickAction();
    });
    root->addSubview(login);
    // Each button stops 32.5 points short of the middle. On a screen 375 points wide, half is
    // 187.5, so login spans 15 to 155 and quick use 220 to 360.
    const double half = Constants::SCREEN_WIDTH() / 2;
    login->constraints()
        .bottom(root->bottomAnchor(), -73)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -(half + 32.5))
        .height(44);
    auto quickUse = rowButton(HMText::quickUse(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonRegistClickAction();
    });
    root->addSubview(quickUse);
    quickUse->constraints()
        .bottom(root->bottomAnchor(), -73)
        .right(root->rightAnchor(), -15)
        .left(root->leftAnchor(), half + 32.5)
        .height(44);

    auto tryIt = std::make_shared<HMButton>();
    NSTextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(14);
    attributes.foregroundColor = ColorConstants::color2();
    attributes.underline = true;
    tryIt->setAttributedTitle(NSAttributedString(HMText::tryIt(), attributes));
    tryIt->addTarget(UIControlEvents::TouchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->buttonExperienceClickAction();
    });
    root->addSubview(tryIt);
    tryIt->constraints().bottom(root->bottomAnchor(), -30).centerX(root->centerXAnchor()).width(60).height(16);
}

// Returns without a request unless user id, name and password are all stored. A session with no
// quick-login flag counts as an ordinary one.
void RootVC::signInAgainIfStored() {
    const UserInfo& session = userInfo();
    if (!session.userId()) return;
    const auto userName = session.userName();
    if (!userName || *userName == DEMO_ACCOUNT()) return;
    if (session.isQuickLogin().value_or(false)) return;
    const auto password = session.password();
    if (!password) return;
    LoadingView::shareInstance()->showInView(view(), HMText::loggingIn());
    std::weak_ptr<RootVC> weakSelf = selfAs<RootVC>();
    // The stored password goes to login unchanged, whereas buttonExperienceClickAction has to
    // digest its plain one first.
    LoginManager::sharedInstance()->login(*userName, *password, [weakSelf](std::int64_t code, bool success) {
        if (auto self = weakSelf.lock()) self->signInFinished(code, success);
    });
}

void RootVC::buttonLoginClickAction() { pushTo(std::make_shared<LoginVC>()); }

void RootVC::buttonRegistClickAction() { pushTo(std::make_shared<QuickLoginVC>()); }

void RootVC::buttonExperienceClickAction() {
    LoadingView::shareInstance()->showInView(view());
    std::weak_ptr<RootVC> weakSelf = selfAs<RootVC>();
    LoginManager::sharedInstance()->login(DEMO_ACCOUNT(), md5HexUppercase(DEMO_PASSWORD()),
                                          [weakSelf](std::int64_t code, bool success) {
                                              if (auto self = weakSelf.lock()) self->signInFinished(code, success);
                                          });
}

// Ignores the code. The overlay is hidden on failure as well, which gives the buttons back to the
// user.
void RootVC::signInFinished(std::int64_t, bool success) {
    if (success) LoginManager::sharedInstance()->showMainTabBar(selfAs<RootVC>());
    LoadingView::shareInstance()->hideView();
}
