#pragma once
// What the REST engines show the user: toasts for network errors and refused
// replies, and the end of the loading overlay. The core does not know the UI
// kit; the screen layer installs its implementation with
// BaseEngine::setFeedback at launch. Without one installed nothing is shown.

#include <string_view>

class EngineFeedback {
public:
    virtual ~EngineFeedback() = default;
    virtual void showMessage(std::string_view text) = 0;
    virtual void hideLoading() = 0;
};
