// The text and time helpers the core, its transport and its call layer share.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

#include "tcp/exosip/source/os_text.h"
#include "tcp/exosip/source/os_time.h"

namespace {

TEST(OsHelpers, StringSplitFirstTakesThePartBeforeTheFirstDelimiter) {
    struct Case {
        const char* text;
        const char* delimiters;
        const char* first;
        const char* rest;
        int notFound;
    };
    // The delimiters are a set, not a sequence: "x:y=z" with "=:" is cut at the colon, the earlier
    // of the two. Without a match the result is empty and the text stays whole.
    const Case cases[] = {
        {"a=b", "=", "a", "b", 0},
        {"ab", "=", "", "ab", 1},
        {"", "=", "", "", 1},
        {"=b", "=", "", "b", 0},
        {"a=", "=", "a", "", 0},
        {"x:y=z", "=:", "x", "y=z", 0},
        {"rtcp-fb:96 nack:x", ":", "rtcp-fb", "96 nack:x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // -1 is neither of the expected values, so the helper has to write the flag in both
        // outcomes.
        int notFound = -1;
        // Has to run before the next check, since it cuts text down to the rest in place.
        EXPECT_EQ(StringSplitFirst(text, c.delimiters, notFound), c.first);
        EXPECT_EQ(text, c.rest);
        EXPECT_EQ(notFound, c.notFound);
    }
}

TEST(OsHelpers, BasenameCopyTakesAtMostNBytesAfterTheLastSlash) {
    struct Case {
        const char* path;
        std::size_t n;
        const char* name;
    };
    const Case cases[] = {
        {"/var/log/trace.log", 255, "trace.log"},
        {"trace.log", 255, "trace.log"},
        {"/var/log/", 255, ""},
        {"/var/log/trace.log", 5, "trace"},
        {"a/b/c", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The old content must be replaced even when n is 0 and nothing is copied.
        std::string name = "left over";
        os_basename_copy(name, c.path, c.n);
        EXPECT_EQ(name, c.name);
    }
}

TEST(OsHelpers, TimestampIsTheLocalTimeInFourteenDigits) {
    char text[15];
    // With the array filled, strlen gives 14 only if the helper itself writes the terminator into
    // the fifteenth byte.
    std::memset(text, 'x', sizeof text);
    const std::time_t before = std::time(nullptr);
    os_timestamp_string(text);
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(std::strlen(text), 14u);
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
    auto format = [](std::time_t when) {
        std::tm local{};
        localtime_r(&when, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &local);
        return std::string(expected);
    };
    // The second may change during the call, so the time just before it and the time just after it
    // are both accepted.
    EXPECT_TRUE(text == format(before) || text == format(after)) << text;
}

}  // namespace
