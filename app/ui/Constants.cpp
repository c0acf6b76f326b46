/*
 * Derives the screen metrics from one stored copy of the main screen's bounds, so they stay
 * consistent with each other.
 */
#include "app/ui/Constants.h"

#include "platform/ui/UIScreen.h"

platform::CGRect Constants::SCREEN_BOUNDS() {
    static const platform::CGRect bounds = platform::UIScreen::mainScreen().bounds();
    return bounds;
}

double Constants::SCREEN_WIDTH() { return SCREEN_BOUNDS().size.width; }

double Constants::MAIN_SCREEN_WIDTH() { return SCREEN_WIDTH(); }

double Constants::SCREEN_HEIGHT() { return SCREEN_BOUNDS().size.height; }

// On a 480-point-high screen this gives 480 - 64 = 416.
double Constants::CONTENT_HEIGHT() { return contentHeight(SCREEN_HEIGHT()); }

platform::CGSize Constants::SCREEN_SIZE() { return {SCREEN_WIDTH(), SCREEN_HEIGHT()}; }

bool Constants::IS_SMALL_SCREEN() { return isSmallScreen(SCREEN_WIDTH(), SCREEN_HEIGHT()); }
