/*
 * Checks formatting, parsing and calendar arithmetic on dates in a known time zone. The fixture
 * sets the process's TZ before each test and puts the old value back afterwards, together with the
 * log sink and the fixed current time, all of which are shared by the process. One table of
 * patterns drives both formatting and parsing. Expected dates are mostly built from local
 * components, so they depend on the zone in force when they are built.
 */
#include "platform/foundation/Log.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using namespace platform;

namespace {

// Runs each test in a fixed time zone, given as a POSIX rule so that no time
// zone database is needed.
class DateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string because setenv() may invalidate the pointer from getenv(). An unset
        // variable is kept apart from an empty one, so that TearDown can unset it again.
        savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        // In a POSIX rule the sign is reversed: the number is what is added to local time to reach
        // UTC, so -8 lies east of Greenwich.
        useTimeZone("CST-8");  // China: UTC+8, no daylight saving
        Log::setSink([](LogLevel, std::string_view) {});
    }
    void TearDown() override {
        if (savedTz)
            ::setenv("TZ", savedTz->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        Log::setSink({});
        // Clears the time that a test may have fixed, or later tests would read it as the present.
        NSDate::setNowForTesting(std::nullopt);
    }
    // Changing the variable is not enough by itself; tzset() makes the C library read it again.
    static void useTimeZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    static NSDate local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        // The result is dereferenced unchecked, so the arguments must name an existing date and
        // time. They are read in the current zone, so call this after useTimeZone().
        return *NSCalendar::dateFromComponents({y, mo, d, h, mi, s});
    }
    std::optional<std::string> savedTz;
};

// 2024-02-29 08:05:09.123 in UTC+8, a Thursday.
const NSDate kLeapMorning = NSDate::dateWithTimeIntervalSince1970(1709165109.123);
// 2024-02-29 14:05:09 in UTC+8.
const NSDate kLeapAfternoon = NSDate::dateWithTimeIntervalSince1970(1709186709);

struct FormatCase {
    const char* pattern;
    NSDate date;
    const char* text;
};

// Each row must hold in both directions, for formatting and for parsing. A repeated letter pads,
// so M gives 2 and MM gives 02, while three or four letters choose a name. Quoted text is literal,
// and a doubled quote is one quote character.
const FormatCase kFormatCases[] = {
    {"yyyyMMddHHmmss", kLeapMorning, "20240229080509"},
    {"yyyyMMddHHmmssSSS", kLeapMorning, "20240229080509123"},
    {"yyyy-MM-dd HH:mm:ss", kLeapMorning, "2024-02-29 08:05:09"},
    {"yyyy-MM-dd HH:mm", kLeapMorning, "2024-02-29 08:05"},
    {"yyyy-MM-dd", kLeapMorning, "2024-02-29"},
    {"yyyyMMdd", kLeapMorning, "20240229"},
    {"yyyy年MM月dd日", kLeapMorning, "2024年02月29日"},
    {"HH:mm", kLeapMorning, "08:05"},
    {"HH:mm:ss", kLeapMorning, "08:05:09"},
    {"MM-dd", kLeapMorning, "02-29"},
    {"MM-dd HH:mm:ss", kLeapMorning, "02-29 08:05:09"},
    {"yyyy-MM", kLeapMorning, "2024-02"},
    {"yyyy/MM/dd", kLeapMorning, "2024/02/29"},
    {"yyyy-M-d", kLeapMorning, "2024-2-29"},
    {"yy.M.d H:m:s", kLeapMorning, "24.2.29 8:5:9"},
    {"a h:mm", kLeapMorning, "上午 8:05"},
    {"a hh:mm", kLeapAfternoon, "下午 02:05"},
    {"EEE yyyy-MM-dd", kLeapMorning, "周四 2024-02-29"},
    {"EEEE yyyy-MM-dd", kLeapMorning, "星期四 2024-02-29"},
    {"MMM", kLeapMorning, "2月"},
    {"MMMM", kLeapMorning, "二月"},
    {"yyyy-MM-dd'T'HH:mm:ssZ", kLeapMorning, "2024-02-29T08:05:09+0800"},
    {"yyyy-MM-dd'T'HH:mm:ssZZZZZ", kLeapMorning, "2024-02-29T08:05:09+08:00"},
    {"ZZZZ", kLeapMorning, "GMT+08:00"},
    {"'at' HH 'o''clock'", kLeapMorning, "at 08 o'clock"},
    {"''HH''", kLeapMorning, "'08'"},
};

TEST_F(DateTest, FormatsEachPattern) {
    // One formatter serves all rows, so setting a pattern must replace everything kept from the
    // one before.
    NSDateFormatter formatter;
    for (const auto& c : kFormatCases) {
        formatter.setDateFormat(c.pattern);
        EXPECT_EQ(formatter.stringFromDate(c.date), c.text) << c.pattern;
    }
}

TEST_F(DateTest, ParsesWhatItFormats) {
    NSDateFormatter formatter;
    for (const auto& c : kFormatCases) {
        formatter.setDateFormat(c.pattern);
        auto parsed = formatter.dateFromString(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.pattern << " " << c.text;
        // Compares text and not dates, because a pattern may drop fields. "08:05" parses to that
        // time on 2000-01-01, not to the original date, but formats to "08:05" again.
        EXPECT_EQ(formatter.stringFromDate(*parsed), c.text) << c.pattern;
    }
}

TEST_F(DateTest, ParsesToTheExactInstant) {
    EXPECT_EQ(NSDateFormatter("yyyyMMddHHmmss").dateFromString("20240229080509"),
              NSDate::dateWithTimeIntervalSince1970(1709165109));
    // A double near 1.7 billion has steps of about 0.0000002, so .123 is not exact and the
    // comparison needs a tolerance.
    EXPECT_NEAR(
        NSDateFormatter("yyyy-MM-dd HH:mm:ss.SSS").dateFromString("2024-02-29 08:05:09.123")->timeIntervalSince1970(),
        1709165109.123, 1e-6);
    EXPECT_EQ(NSDateFormatter("yyyy-MM-dd").dateFromString("2024-02-29"), local(2024, 2, 29));
    // Missing fields come from 2000-01-01 00:00:00.
    EXPECT_EQ(NSDateFormatter("HH:mm").dateFromString("08:30"), local(2000, 1, 1, 8, 30));
    EXPECT_EQ(NSDateFormatter("MM-dd").dateFromString("12-31"), local(2000, 12, 31));
    // An explicit offset wins over the process's time zone.
    EXPECT_EQ(NSDateFormatter("yyyy-MM-dd HH:mm Z").dateFromString("2024-02-29 00:05 +0000"),
              NSDate::dateWithTimeIntervalSince1970(1709165100));
    // On the 12-hour clock 12 counts as 0 before the afternoon adds its 12 hours, so 12:30 becomes
    // 12:30 in the afternoon and 0:30 in the morning.
    EXPECT_EQ(NSDateFormatter("a hh:mm").dateFromString("下午 12:30"), local(2000, 1, 1, 12, 30));
    EXPECT_EQ(NSDateFormatter("a hh:mm").dateFromString("上午 12:30"), local(2000, 1, 1, 0, 30));
    // A two-digit year of 99 falls in the past century, not in 2099.
    EXPECT_EQ(NSDateFormatter("yy-MM-dd").dateFromString("99-01-01"), local(1999, 1, 1));
    // With HH the hour is already complete, so the afternoon marker must not add another 12.
    EXPECT_EQ(NSDateFormatter("a HH:mm").dateFromString("下午 14:00"), local(2000, 1, 1, 14, 0));
}

TEST_F(DateTest, ParseFailuresGiveNothing) {
    const std::pair<const char*, const char*> failures[] = {
        {"yyyy-MM-dd", "2023-02-29"},  // no such day
        {"yyyy-MM-dd", "2024-13-01"},  // no such month
        {"yyyy-MM-dd", "2024-00-10"},
        {"yyyy-MM-dd", "2024-04-31"},
        {"HH:mm", "24:00"},
        {"HH:mm", "12:60"},
        {"yyyy-MM-dd", "2024-02-29 "},  // trailing text
        {"yyyy-MM-dd", " 2024-02-29"},
        {"yyyy-MM-dd", "2024/02/29"},  // wrong separator
        {"yyyy-MM-dd", ""},
        {"yyyyMMddHHmmss", "2024022908050"},    // one digit short
        {"yyyyMMddHHmmss", "202402290805091"},  // one digit too many
        {"yyyy年MM月dd日", "2024-02-29"},
        {"a hh:mm", "下午 13:00"},
        {"a hh:mm", "晚上 01:00"},
        {"EEE", "周八"},
        {"yyyy-MM-dd Z", "2024-02-29 0800"},
        {"yyyy-MM-dd", "二〇二四-02-29"},
    };
    for (const auto& [pattern, text] : failures) {
        // Parsing is strict: a field out of range does not roll over, so 2023-02-29 never becomes
        // March 1, and the pattern has to consume the whole text without skipping spaces.
        EXPECT_FALSE(NSDateFormatter(pattern).dateFromString(text).has_value()) << pattern << " / " << text;
    }
}

TEST_F(DateTest, UnsupportedPatternsFormatNothing) {
    // One unsupported letter or an open quote spoils the whole pattern. The result is empty text,
    // not the part that could have been formatted.
    for (const char* pattern : {"yyyy-MM-dd QQQ", "G yyyy", "'unterminated"}) {
        NSDateFormatter formatter(pattern);
        EXPECT_EQ(formatter.stringFromDate(kLeapMorning), "") << pattern;
        EXPECT_FALSE(formatter.dateFromString("2024-02-29 Q1").has_value()) << pattern;
    }
}

TEST_F(DateTest, FollowsTheProcessTimeZone) {
    NSDateFormatter formatter("yyyy-MM-dd HH:mm");
    // The formatter was made under another zone and is kept through both changes, so it must look
    // the zone up on each call. The same instant reads 00:05 in UTC and 08:05 eight hours east.
    useTimeZone("UTC0");
    EXPECT_EQ(formatter.stringFromDate(kLeapMorning), "2024-02-29 00:05");
    useTimeZone("CST-8");
    EXPECT_EQ(formatter.stringFromDate(kLeapMorning), "2024-02-29 08:05");
}

TEST_F(DateTest, DatesBefore1970AndFractionsFormatCorrectly) {
    NSDateFormatter formatter("yyyy-MM-dd HH:mm:ss.SSS");
    useTimeZone("UTC0");
    // Half a second before 1970 belongs to second -1 with 500 milliseconds. Cutting toward zero
    // would give second 0 and a negative fraction.
    EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(-0.5)), "1969-12-31 23:59:59.500");
    // Milliseconds must not round up into the next second.
    EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(0.999)), "1970-01-01 00:00:00.999");
}

TEST_F(DateTest, AddsDaysKeepingTheTimeOfDay) {
    NSDate date = local(2024, 2, 28, 23, 30);
    EXPECT_EQ(NSCalendar::dateByAddingDays(date, 1), local(2024, 2, 29, 23, 30));
    // 2024 has a February 29, so two days after the 28th is March 1.
    EXPECT_EQ(NSCalendar::dateByAddingDays(date, 2), local(2024, 3, 1, 23, 30));
    EXPECT_EQ(NSCalendar::dateByAddingDays(local(2024, 1, 1), -1), local(2023, 12, 31));
    EXPECT_EQ(NSCalendar::dateByAddingDays(local(2024, 1, 1), 366), local(2025, 1, 1));
    // Across a change to daylight saving a day is 23 hours long.
    useTimeZone("EST5EDT,M3.2.0,M11.1.0");
    // Built after the zone change, because local() reads its numbers in the zone in force.
    NSDate beforeChange = local(2024, 3, 9, 12, 0);
    NSDate after = NSCalendar::dateByAddingDays(beforeChange, 1);
    EXPECT_EQ(after, local(2024, 3, 10, 12, 0));
    // Noon to noon across the change is 82800 seconds. Adding a fixed 86400 would land on 13:00.
    EXPECT_EQ(after.timeIntervalSinceDate(beforeChange), 23 * 3600);
}

TEST_F(DateTest, AddsMonthsClampingToTheEndOfTheMonth) {
    struct Case {
        NSDate from;
        int months;
        NSDate expected;
    };
    // The day is kept where the target month has it and cut to that month's last day otherwise, so
    // January 31 plus one month is February 29 in 2024 and February 28 in 2023. Months carry into
    // the year in both directions: 13 back from January 2024 is December 2022.
    const Case cases[] = {
        {local(2024, 1, 31, 9, 15), 1, local(2024, 2, 29, 9, 15)},
        {local(2023, 1, 31), 1, local(2023, 2, 28)},
        {local(2024, 3, 31), -1, local(2024, 2, 29)},
        {local(2024, 5, 31), 1, local(2024, 6, 30)},
        {local(2024, 11, 15), 2, local(2025, 1, 15)},
        {local(2024, 1, 15), -13, local(2022, 12, 15)},
        {local(2024, 2, 29), 12, local(2025, 2, 28)},
        {local(2024, 8, 31), 0, local(2024, 8, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSCalendar::dateByAddingMonths(c.from, c.months), c.expected)
            << NSDateFormatter("yyyy-MM-dd").stringFromDate(c.from) << " + " << c.months;
    }
}

TEST_F(DateTest, FirstAndLastDayOfTheMonth) {
    EXPECT_EQ(NSCalendar::firstDayOfMonth(kLeapMorning), local(2024, 2, 1));
    EXPECT_EQ(NSCalendar::lastDayOfMonth(kLeapMorning), local(2024, 2, 29));
    EXPECT_EQ(NSCalendar::lastDayOfMonth(local(2023, 2, 10)), local(2023, 2, 28));
    // The last day is returned at its midnight, whatever the time of day passed in.
    EXPECT_EQ(NSCalendar::lastDayOfMonth(local(2024, 12, 31, 23, 59, 59)), local(2024, 12, 31));
    // 1900 divides by 100 but not by 400 and is a common year; 2000 divides by 400 and is a leap
    // year.
    EXPECT_EQ(NSCalendar::daysInMonth(1900, 2), 28);
    EXPECT_EQ(NSCalendar::daysInMonth(2000, 2), 29);
    // A month outside 1 to 12 gives 0 days, so a caller can use the count to reject it.
    EXPECT_EQ(NSCalendar::daysInMonth(2024, 13), 0);
    EXPECT_EQ(NSCalendar::startOfDay(kLeapAfternoon), local(2024, 2, 29));
    EXPECT_TRUE(NSCalendar::isSameDay(kLeapMorning, kLeapAfternoon));
    // One second apart but on either side of midnight: the calendar day decides, not the distance.
    EXPECT_FALSE(NSCalendar::isSameDay(local(2024, 2, 29, 23, 59, 59), local(2024, 3, 1)));
}

TEST_F(DateTest, AgeCountsCompletedYears) {
    struct Case {
        NSDate birth;
        NSDate on;
        int age;
    };
    // A year counts once the birthday's month and day are reached. For a birth on 2000-02-29 the
    // years differ by 23 on 2023-02-28, but the 29th is not yet reached, so the age is 22 until
    // March 1.
    const Case cases[] = {
        {local(1990, 6, 15), local(2024, 6, 14, 23, 59), 33},  // the day before the birthday
        {local(1990, 6, 15), local(2024, 6, 15), 34},          // on the birthday
        {local(2000, 2, 29), local(2023, 2, 28), 22},          // leap-day birth, common year
        {local(2000, 2, 29), local(2023, 3, 1), 23},
        {local(2000, 2, 29), local(2024, 2, 29), 24},
        {local(2024, 5, 1), local(2024, 5, 1), 0},
        {local(2024, 5, 1), local(2020, 5, 1), 0},  // birth after the day: no negative age
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSCalendar::ageInYears(c.birth, c.on), c.age)
            << NSDateFormatter("yyyy-MM-dd").stringFromDate(c.birth) << " on "
            << NSDateFormatter("yyyy-MM-dd").stringFromDate(c.on);
    }
}

TEST_F(DateTest, ComponentsAndFixedNow) {
    auto c = NSCalendar::components(kLeapAfternoon);
    // The last number is the weekday, counted from Sunday as 1, so Thursday is 5.
    EXPECT_EQ(c, (NSDateComponents{2024, 2, 29, 14, 5, 9, 5}));  // Thursday
    EXPECT_FALSE(NSCalendar::dateFromComponents({2023, 2, 29}).has_value());
    // Seconds end at 59; a 60th is refused and not carried into the next minute.
    EXPECT_FALSE(NSCalendar::dateFromComponents({2024, 1, 1, 0, 0, 60}).has_value());
    NSDate::setNowForTesting(kLeapMorning);
    EXPECT_EQ(NSDate::date(), kLeapMorning);
}

}  // namespace
