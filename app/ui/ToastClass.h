#pragma once
// A short text in a dark rounded box 10 points below the middle of the key
// window, gone after a second (or at the first touch) with a 0.2-second fade.
// Toasts do not queue: each lies on top of the ones before. Main thread only;
// other threads go through LoadingView::makeToast.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"

#include <memory>
#include <string>

class ToastSettingClass {
public:
    // Point size of the system font of the text.
    double textFont = 13;
};

class ToastClass : public std::enable_shared_from_this<ToastClass> {
public:
    // Builds the toast and puts it on the key window at once. Without a key
    // window the box is built but not shown. The caller may drop the result.
    static std::shared_ptr<ToastClass> initWithText(const std::string& text);

    // The size the text needs on one line in the font, within frameSize.
    platform::CGSize sizeWithString(const std::string& text, const platform::UIFont& font) const;

    // Fades the box out and removes it.
    void hideToast();

    std::shared_ptr<ToastSettingClass> toastSetting;
    double frameMarginSize = 10;
    platform::CGSize frameSize;
    std::shared_ptr<platform::UIButton> view;

    static constexpr double lifetime = 1.0;
    static constexpr double fadeDuration = 0.2;

private:
    ToastClass();
    void show(const std::string& text);
};
