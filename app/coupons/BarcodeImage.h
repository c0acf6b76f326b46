#pragma once
// Code 128 bar codes with zint: the text's ISO Latin-1 bytes (a character
// without a Latin-1 form becomes "?", never a failure), quiet zones of seven
// modules on either side, no text under the bars, drawn black on white and
// stretched to exactly the size asked for (two independent factors).

#include "platform/ui/Geometry.h"
#include "platform/ui/UIImage.h"

#include <memory>
#include <string>
#include <string_view>

namespace coupons {

// The text's characters as Latin-1 bytes; "?" for a character beyond U+00FF
// and for each byte that is not valid UTF-8.
std::string latin1Bytes(std::string_view utf8);

// The bar code image of width x height points; none for an empty text.
std::shared_ptr<platform::UIImage> code128Image(const std::string& text, platform::CGSize size);

}  // namespace coupons
