#pragma once
// The kinds of picture the upload manager stores, by the type number the
// token request sends.

#include <optional>

enum class ImageType : int { HEAD_IMG = 1, CERTIFICATE = 4 };

// HEAD_IMG for 1, CERTIFICATE for 4, none for any other number.
inline std::optional<ImageType> imageTypeFromRawValue(int rawValue) {
    if (rawValue == 1) return ImageType::HEAD_IMG;
    if (rawValue == 4) return ImageType::CERTIFICATE;
    return std::nullopt;
}
