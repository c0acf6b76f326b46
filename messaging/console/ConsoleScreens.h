#pragma once
// The IM console's screens in the navigation registry, under their class
// names: "LoginViewController" (the console's entry), the home's tabs
// "SessionViewController" and "ContactListViewController",
// "ContactDetailViewController" {"name", "phone", "account"},
// "SettingViewController" {"userName"} and "PersonInfoViewController"
// (without a back button; the settings open it with one).

class NavigationRegistry;

void registerConsoleScreens(NavigationRegistry& registry);
