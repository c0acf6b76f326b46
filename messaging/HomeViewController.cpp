/*
 * Shows the shared placeholder screen under the member tab's title.
 */
#include "messaging/HomeViewController.h"

#include "app/ui/util/TextConstants.h"

HomeViewController::HomeViewController() : PlaceholderVC(TextConstants::tabMember(), true) {}
