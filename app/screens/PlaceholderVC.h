#pragma once
// A screen of a feature that is not built yet: its navigation title and one
// line saying so. Tab roots have no back button.

#include "app/screens/BaseViewController.h"

#include <string>

class PlaceholderVC : public BaseViewController {
public:
    PlaceholderVC(std::string navTitle, bool isTabRoot) : navTitle_(std::move(navTitle)), isTabRoot_(isTabRoot) {}

    void viewDidLoad() override;

    static constexpr const char* kNote = "this feature is not built yet";

private:
    std::string navTitle_;
    bool isTabRoot_;
};
