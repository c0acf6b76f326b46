#pragma once
// Small helpers the conversation screen's files share: reading the texts of
// its dictionaries, its colours, the names of the media files it makes, and
// the text boxes it shows over the screen. Main thread.

#include "platform/foundation/PlistValue.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

#include <memory>
#include <string>

namespace platform {
class UIImageView;
class UIView;
}

namespace chat {

// The text under the key: a text as it is, a number in decimal, else empty.
std::string textOf(const platform::PlistValue::Dictionary& dictionary, const std::string& key);
bool hasKey(const platform::PlistValue::Dictionary& dictionary, const std::string& key);

// The grey of red, green and blue all at the level.
std::shared_ptr<platform::UIColor> grey(double level);

std::shared_ptr<platform::UIImageView> imageViewWithFrame(platform::CGRect frame);

// The caches directory plus the local time as "yyyyMMddHHmmssSSS" plus the suffix.
std::string cachesFileNamedNow(const std::string& suffix);
// The path with its folder replaced by the caches directory.
std::string rebasedToCaches(const std::string& path);

// How a text box looks: the text's font size, and how far below the
// view's centre the box stands.
struct TextHUDStyle {
    double fontSize = 14;
    double belowCentre = 0;
};

// A text-only box (margin 10) over the view, gone after the seconds.
void showTextHUD(const std::shared_ptr<platform::UIView>& view, const std::string& text, double seconds,
                 TextHUDStyle style = {});

// A box with a spinner (or the text alone) and a text over the view, until hide().
class ProgressHUD {
public:
    static std::shared_ptr<ProgressHUD> show(const std::shared_ptr<platform::UIView>& view, const std::string& text,
                                             bool spinner = true);
    ~ProgressHUD();
    void hide();

private:
    std::shared_ptr<platform::UIView> box_;
};

}  // namespace chat
