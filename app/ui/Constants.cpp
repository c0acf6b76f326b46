#include "app/ui/Constants.h"

#include "platform/ui/UIScreen.h"

platform::CGRect Constants::SCREEN_BOUNDS() {
    static const platform::CGRect bounds = platform::UIScreen::mainScreen().bounds();
    return bounds;
}

double Constants::SCREEN_WIDTH() {
    static const double width = platform::UIScreen::mainScreen().bounds().size.width;
    return width;
}

double Constants::MAIN_SCREEN_WIDTH() {
    static const double width = platform::UIScreen::mainScreen().bounds().size.width;
    return width;
}

double Constants::SCREEN_HEIGHT() {
    static const double height = platform::UIScreen::mainScreen().bounds().size.height;
    return height;
}

double Constants::CONTENT_HEIGHT() {
    static const double height = contentHeight(SCREEN_HEIGHT());
    return height;
}

platform::CGSize Constants::SCREEN_SIZE() {
    static const platform::CGSize size{SCREEN_WIDTH(), SCREEN_HEIGHT()};
    return size;
}

bool Constants::IS_SMALL_SCREEN() { return isSmallScreen(SCREEN_WIDTH(), SCREEN_HEIGHT()); }
