/*
 * Points the process-wide data directory, main loop and main screen at the stage first, and only
 * then builds the window and its navigation stack; settling the driver comes last, so a benchmark
 * starts from an idle stage. Teardown drops the views before the store closes and its directory
 * goes.
 */
#include "bench/support/ScreenStage.h"

#include "messaging/DeviceDBHelper.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"

#include <random>
#include <string>
#include <system_error>

ScreenStage::ScreenStage(std::string_view name) {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("veltrona-" + std::string(name) + "-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path);
    platform::Paths::setDataDirectory(path);
    platform::MainLoop::shared().setVirtualClock(true);
    platform::UIScreen::mainScreen().setBounds({0, 0, 375, 667});
    window = std::make_shared<platform::UIWindow>();
    window->makeKeyAndVisible();
    navigation = std::make_shared<platform::UINavigationController>(std::make_shared<platform::UIViewController>());
    window->setRootViewController(navigation);
    driver = platform::ScreenDriver(window);
    driver.settle();
}

ScreenStage::~ScreenStage() {
    closeScreens();
    DeviceDBHelper::sharedInstance().close();
    std::error_code error;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, error);
}

void ScreenStage::closeScreens() {
    // Resetting an empty pointer does nothing, so the destructor may run this again after a
    // benchmark has called it.
    navigation.reset();
    window.reset();
}
