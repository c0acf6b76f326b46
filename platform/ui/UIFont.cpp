/*
 * Makes shared fonts by size and weight; the default is the regular system font at 17 points.
 */
#include "platform/ui/UIFont.h"

namespace platform {

std::shared_ptr<UIFont> UIFont::systemFontOfSize(double size) { return std::make_shared<UIFont>(size, false); }
std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(double size) { return std::make_shared<UIFont>(size, true); }
std::shared_ptr<UIFont> UIFont::defaultFont() { return systemFontOfSize(17); }

}  // namespace platform
