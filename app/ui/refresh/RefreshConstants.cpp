/*
 * Supplies the refresh views' texts, key names and label colour as functions returning references
 * to local statics. Each value is built on first use, so static objects in other sources can use
 * it during start-up whatever the initialisation order.
 */
#include "app/ui/refresh/RefreshConstants.h"

#define VELTRONA_REFRESH_TEXT(name, text)         \
    const std::string& RefreshConstants::name() { \
        static const std::string value = text;    \
        return value;                             \
    }

VELTRONA_REFRESH_TEXT(headerPullText, "上拉可以刷新")
VELTRONA_REFRESH_TEXT(headerReleaseText, "松开立即刷新")
VELTRONA_REFRESH_TEXT(headerRefreshingText, "正在刷新中...")
VELTRONA_REFRESH_TEXT(footerPullUpText, "上拉可以加载更多数据")
VELTRONA_REFRESH_TEXT(footerReleaseText, "松开立即加载更多数据")
VELTRONA_REFRESH_TEXT(headerTimeDefaultsKey, "RefreshHeaderView")
VELTRONA_REFRESH_TEXT(contentOffsetKeyPath, "contentOffset")
VELTRONA_REFRESH_TEXT(contentSizeKeyPath, "contentSize")

#undef VELTRONA_REFRESH_TEXT

const std::shared_ptr<platform::UIColor>& RefreshConstants::refreshLabelTextColor() {
    // The divisor 255.0 forces floating-point division; 150 / 255 in integers would be 0 and not
    // about 0.59.
    static const auto color = platform::UIColor::colorWithRed(150 / 255.0, 150 / 255.0, 150 / 255.0, 1);
    return color;
}
