/*
 * Hands the engines' messages to the alert view and their end of loading to the shared overlay,
 * once install() has registered an instance.
 */
#include "app/screens/ScreenFeedback.h"

#include "app/core/BaseEngine.h"
#include "app/ui/AlertView.h"
#include "app/ui/LoadingView.h"

#include <memory>
#include <string>

void ScreenFeedback::install() { BaseEngine::setFeedback(std::make_shared<ScreenFeedback>()); }

void ScreenFeedback::showMessage(std::string_view text) { AlertView::showMessage(std::string(text)); }

void ScreenFeedback::hideLoading() { LoadingView::shareInstance()->hideView(); }
