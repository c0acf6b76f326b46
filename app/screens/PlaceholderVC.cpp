/*
 * Fills a base screen with its title and one centred line of text, once the base class has loaded
 * its view.
 */
#include "app/screens/PlaceholderVC.h"

#include "platform/ui/UILabel.h"

void PlaceholderVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (isTabRoot_) removeBackNavAndShowTabBar();
    setNavTitle(navTitle_);
    auto note = std::make_shared<platform::UILabel>();
    note->setText(kNote);
    note->constraints().centerX(view()->centerXAnchor()).centerY(view()->centerYAnchor());
    view()->addSubview(note);
}
