/*
 * Swaps the path segment before an image's file name for "l".
 */
#include "app/ui/util/ImgUrlUtils.h"

#include "app/ui/util/StringUtils.h"

std::string ImgUrlUtils::getImgUrl(std::string_view url) {
    const std::string fileName = String::split(url, "/").back();
    // The 2 stands for the one-character segment and its slash: "a/s/b.jpg" gives 9 - 5 - 2 = 2,
    // keeping "a/".
    const auto keptLength = static_cast<std::int64_t>(String::characterCount(url)) -
                            static_cast<std::int64_t>(String::characterCount(fileName)) - 2;
    if (keptLength < 0) {
        return std::string(url);
    }
    return String::substringTo(url, keptLength) + "l/" + fileName;
}
