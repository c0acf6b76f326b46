/*
 * Checks the cache by itself, with hand-made replies and no server or main loop. Tests store
 * replies under full URLs, look them up again, and read the size, which counts the URL and the
 * body of each entry.
 */
#include "platform/net/HTTPResponseCache.h"

#include <gtest/gtest.h>

using platform::HTTPResponse;
using platform::HTTPResponseCache;

namespace {

HTTPResponse reply(std::string body) {
    HTTPResponse response;
    response.statusCode = 200;
    response.body = std::move(body);
    return response;
}

TEST(HTTPResponseCacheTest, LookupGivesTheStoredReplyFlaggedAsCached) {
    HTTPResponseCache cache;
    EXPECT_FALSE(cache.lookup("https://h/a"));
    cache.store("https://h/a", reply("one"));
    // Storing under the same URL again replaces the earlier reply.
    cache.store("https://h/a", reply("two"));
    auto cached = cache.lookup("https://h/a");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->body, "two");
    EXPECT_TRUE(cached->fromCache);
    EXPECT_FALSE(cache.lookup("https://h/a?x=1")) << "the key is the full URL";
}

TEST(HTTPResponseCacheTest, DropsTheLeastRecentlyUsedReplyBeyondItsCapacity) {
    HTTPResponseCache cache(3 * (11 + 100));  // three entries of URL 11 bytes and body 100 bytes
    cache.store("https://h/1", reply(std::string(100, 'a')));
    cache.store("https://h/2", reply(std::string(100, 'b')));
    cache.store("https://h/3", reply(std::string(100, 'c')));
    // A lookup counts as use, so the second entry is now the oldest and has to go when the fourth
    // needs room.
    ASSERT_TRUE(cache.lookup("https://h/1"));  // now the most recently used
    cache.store("https://h/4", reply(std::string(100, 'd')));
    EXPECT_TRUE(cache.lookup("https://h/1"));
    EXPECT_FALSE(cache.lookup("https://h/2"));
    EXPECT_TRUE(cache.lookup("https://h/3"));
    EXPECT_TRUE(cache.lookup("https://h/4"));
    EXPECT_EQ(cache.sizeInBytes(), 3u * 111);

    // This entry takes 13 + 1000 bytes against a capacity of 333. It is turned away without
    // pushing out the others.
    cache.store("https://h/big", reply(std::string(1000, 'x')));
    EXPECT_FALSE(cache.lookup("https://h/big")) << "larger than the whole cache";
    EXPECT_TRUE(cache.lookup("https://h/1"));

    cache.removeAll();
    EXPECT_FALSE(cache.lookup("https://h/1"));
    EXPECT_EQ(cache.sizeInBytes(), 0u);
}

}  // namespace
