#pragma once
// The start screen of every launch after the first. It signs a returning staff
// member in again from the stored session (never a demonstration or quick-use
// session), and otherwise offers the login screen, quick use and a try-it
// sign-in with the demonstration account.

#include "app/screens/BaseViewController.h"

class RootVC : public BaseViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void buttonLoginClickAction();
    void buttonRegistClickAction();
    void buttonExperienceClickAction();

private:
    void buildView();
    void signInAgainIfStored();
    // Shows the main screen after a successful sign-in; hides the overlay.
    void signInFinished(std::int64_t code, bool success);
};
