#pragma once
// The application's font sizes, all the regular system font. The uifont
// functions run from large (font1, 18 points) to small (font7, 7 points) and
// make a new font on every call; the FontConstants carry their size in their
// name and are shared objects made once, at first use.

#include "platform/ui/UIFont.h"

#include <memory>

class FontConstants {
public:
    FontConstants() = delete;

    using Font = std::shared_ptr<platform::UIFont>;

    static const Font& font15();
    static const Font& font14();
    static const Font& font13();
    static const Font& font11();
    static const Font& font22();
    static const Font& font25();
};

namespace uifont {

using Font = std::shared_ptr<platform::UIFont>;

Font font1();  // 18
Font font2();  // 15
Font font3();  // 14
Font font4();  // 13
Font font5();  // 11
Font font6();  // 10
Font font7();  // 7

}  // namespace uifont
