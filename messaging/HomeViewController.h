#pragma once
// The members-and-messages tab (second tab of the main screen); a placeholder
// until the tab is built.

#include "app/screens/PlaceholderVC.h"

class HomeViewController : public PlaceholderVC {
public:
    HomeViewController();
};
