/*
 * Checks that ImgUrlUtils swaps the one character before the last slash for "l" and touches
 * nothing else.
 */
#include "app/ui/util/ImgUrlUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ImgUrlUtils, ReplacesTheCharacterBeforeTheLastSlashWithL) {
    struct Case {
        std::string url, expected;
    };
    // Just one character changes, not the whole folder name: "images" becomes "imagel". A folder
    // already ending in "l" comes back the same, and an empty file name, as in "a/s/", is no
    // obstacle.
    const std::vector<Case> cases = {
        {"https://img.example/coupon/s/abc.jpg", "https://img.example/coupon/l/abc.jpg"},
        {"https://img.example/coupon/l/abc.jpg", "https://img.example/coupon/l/abc.jpg"},
        {"https://img.example/images/abc.jpg", "https://img.example/imagel/abc.jpg"},
        {"https://img.example/s/课程.png", "https://img.example/l/课程.png"},
        {"a/s/", "a/l/"},
        {"s/abc.jpg", "l/abc.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImgUrlUtils::getImgUrl(c.url), c.expected) << c.url;
    }
}

TEST(ImgUrlUtils, TooShortUrlComesBackUnchanged) {
    // None of these has a character before its last slash: either there is no slash or it stands
    // first.
    for (const std::string url : {"", "abc.jpg", "/abc.jpg", "/", "x"}) {
        EXPECT_EQ(ImgUrlUtils::getImgUrl(url), url) << url;
    }
}

}  // namespace
