#pragma once
// The engines' feedback on screen: toasts through AlertView::showMessage and
// the end of the shared loading overlay. install() makes it the engines'
// feedback; the application delegate does so at launch.

#include "app/core/EngineFeedback.h"

class ScreenFeedback : public EngineFeedback {
public:
    static void install();

    void showMessage(std::string_view text) override;
    void hideLoading() override;
};
