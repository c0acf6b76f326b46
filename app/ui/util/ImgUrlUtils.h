#pragma once
// Image URLs handed out by the server carry a one-character path segment just
// before the file name; the screens load the large variant found under "l".

#include <string>
#include <string_view>

class ImgUrlUtils {
public:
    ImgUrlUtils() = delete;

    // The URL with the character before its last "/" replaced by "l"
    // (".../s/abc.jpg" gives ".../l/abc.jpg"). A URL with fewer than two
    // characters before its file name comes back unchanged.
    static std::string getImgUrl(std::string_view url);
};
