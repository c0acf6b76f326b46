/*
 * Defines two families of system fonts, one cached per size and one made afresh per call. Sizes
 * 15, 14, 13 and 11 appear in both, so changing one of them means editing both places.
 */
#include "app/ui/FontConstants.h"

// C++ initialises a function-local static once even when threads race, so the returned reference
// stays valid afterwards.
#define VELTRONA_SHARED_FONT(name, size)                                   \
    const FontConstants::Font& FontConstants::name() {                     \
        static const Font font = platform::UIFont::systemFontOfSize(size); \
        return font;                                                       \
    }

VELTRONA_SHARED_FONT(font15, 15)
VELTRONA_SHARED_FONT(font14, 14)
VELTRONA_SHARED_FONT(font13, 13)
VELTRONA_SHARED_FONT(font11, 11)
VELTRONA_SHARED_FONT(font22, 22)
VELTRONA_SHARED_FONT(font25, 25)

#undef VELTRONA_SHARED_FONT

namespace uifont {

Font font1() { return platform::UIFont::systemFontOfSize(18); }
Font font2() { return platform::UIFont::systemFontOfSize(15); }
Font font3() { return platform::UIFont::systemFontOfSize(14); }
Font font4() { return platform::UIFont::systemFontOfSize(13); }
Font font5() { return platform::UIFont::systemFontOfSize(11); }
Font font6() { return platform::UIFont::systemFontOfSize(10); }
Font font7() { return platform::UIFont::systemFontOfSize(7); }

}  // namespace uifont
