#pragma once
// The base screen of the messaging side: a title view showing navTitle, a
// light status bar and a black navigation bar without a shadow line.

#include "app/screens/BaseViewController.h"

#include <string>

class CDBaseVC : public BaseViewController {
public:
    const std::string& navTitle() const { return navTitle_; }
    // Shown in the title view (also once the screen is up).
    void setNavTitleText(std::string title);

    void viewWillAppear(bool animated) override;

private:
    void showTitle();
    std::string navTitle_;
};
