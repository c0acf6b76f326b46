#pragma once
// The home tab (first tab of the main screen). Until the tab is built it
// carries its title, the product name, and the logout item "注销": the
// session is cleared, the staff member signed out of the outside services,
// the shared data centre emptied, and a new start screen presented.

#include "app/screens/PlaceholderVC.h"

class HomePageMainVC : public PlaceholderVC {
public:
    HomePageMainVC();

    void viewDidLoad() override;
    void rightBarButtonItemClickAction();
};
