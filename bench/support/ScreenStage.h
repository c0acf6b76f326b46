#pragma once
// The stage of a screen benchmark: a data directory of its own, the virtual
// clock, the phone's screen of 375 x 667 points, a key window whose root is a
// navigation stack over an empty screen, and a driver for that window. On
// going it closes the screens, then the messaging store, and removes the
// directory.

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

#include <filesystem>
#include <memory>
#include <string_view>

class ScreenStage {
public:
    // name tells the benchmark's directory apart (veltrona-NAME-bench-...).
    explicit ScreenStage(std::string_view name);
    ~ScreenStage();
    ScreenStage(const ScreenStage&) = delete;
    ScreenStage& operator=(const ScreenStage&) = delete;

    // Lets the navigation stack and the window go, for a stage that must stop
    // more (a service, a signed-in facade) after its screens and before the
    // store closes; the stage's going does it otherwise.
    void closeScreens();

    std::filesystem::path path;
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UINavigationController> navigation;
    platform::ScreenDriver driver;
};
