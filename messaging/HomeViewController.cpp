#include "messaging/HomeViewController.h"

#include "app/ui/TextConstants.h"

HomeViewController::HomeViewController() : PlaceholderVC(TextConstants::tabMember(), true) {}
