#pragma once
// Texts, sizes and durations shared by the pull-to-refresh header and footer.

#include "platform/ui/UIColor.h"

#include <memory>
#include <string>

class RefreshConstants {
public:
    RefreshConstants() = delete;

    static constexpr float refreshBarHeight = 64;
    static constexpr double refreshAnimationSeconds = 0.3;
    static const std::string& headerPullText();
    static const std::string& headerReleaseText();
    static const std::string& headerRefreshingText();
    static const std::string& footerPullUpText();
    static const std::string& footerReleaseText();
    // The user-defaults key of the last refresh time, shared by every header.
    static const std::string& headerTimeDefaultsKey();
    static const std::string& contentOffsetKeyPath();
    static const std::string& contentSizeKeyPath();
    static const std::shared_ptr<platform::UIColor>& refreshLabelTextColor();
};
