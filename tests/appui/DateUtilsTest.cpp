/*
 * Checks how DateUtils parses, formats, shifts and converts dates, and how it works out an age.
 * Text goes in with its pattern, is reckoned in the local time of the process, and comes back as
 * text or as an empty result when it does not match. The fixture therefore fixes the zone before
 * each test and clears it afterwards. The age tests also depend on the platform clock and the log
 * sink, both of them process-wide, so they put these back when done.
 */
#include "app/ui/util/DateUtils.h"
#include "platform/foundation/NSDate.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Unit = DateUtils::CalendarUnit;
constexpr const char* kTimestamp = "yyyyMMddHHmmss";

// Runs each test in a fixed zone; the one with daylight saving time shows that
// dates are reckoned in local time.
class DateUtilsTest : public ::testing::Test {
protected:
    // POSIX zone strings count westward, so "CST-8" lies eight hours ahead of UTC.
    void SetUp() override { useZone("CST-8"); }
    void TearDown() override {
        // The environment outlives the test; left set, the zone would carry over to whatever runs
        // next in this process.
        unsetenv("TZ");
        tzset();
    }
    static void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        // setenv changes just the environment. The C library takes up the new TZ value when tzset
        // runs, so the two calls belong together.
        tzset();
    }
};

TEST_F(DateUtilsTest, MonthBounds) {
    struct Case {
        std::string date, format, first, last;
    };
    // The February rows cover the leap rule: 2016 has 29 days, 2015 has 28, and 1900 has 28
    // because a century year must be divisible by 400. The December row makes sure that finding
    // the month's end does not slip into the next year.
    const std::vector<Case> cases = {
        {"20160215103000", kTimestamp, "20160201000000", "20160229235959"},
        {"20150215103000", kTimestamp, "20150201000000", "20150228235959"},
        {"20001210000000", kTimestamp, "20001201000000", "20001231235959"},
        {"19000210000000", kTimestamp, "19000201000000", "19000228235959"},
        // The last day serves patterns that begin with "yyyyMMdd".
        {"2015-07-10", "yyyy-MM-dd", "2015-07-01", "2015-07-235959"},
        // Output shorter than eight characters is kept whole.
        {"07", "MM", "07", "07235959"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateUtils::getFirstDayOfMonth(c.date, c.format), c.first) << c.date;
        // The last day is the formatted date cut to eight characters plus "235959". With
        // "yyyy-MM-dd" the cut leaves "2015-07-", so the day is lost and the result is
        // "2015-07-235959".
        EXPECT_EQ(DateUtils::getLastDayOfMonth(c.date, c.format), c.last) << c.date;
    }
}

TEST_F(DateUtilsTest, AddTime) {
    struct Case {
        std::string date;
        Unit unit;
        int value;
        std::string expected;
    };
    // Month and year steps keep the day where it exists and otherwise fall back to the month's
    // last day: 31 January plus one month is 29 February 2016, and 29 February 2016 plus one year
    // is 28 February 2017. Steps may cross years either way, as -13 months lands in December 2014.
    // The value 32 is none of the units used here and leaves the date as it was.
    const std::vector<Case> cases = {
        {"20160131000000", Unit::month, 1, "20160229000000"},
        {"20160131000000", Unit::day, -1, "20160130000000"},
        {"20160131000000", Unit::month, -2, "20151130000000"},
        {"20160131000000", Unit::month, 12, "20170131000000"},
        {"20160131000000", Unit::month, -13, "20141231000000"},
        {"20160229103000", Unit::year, 1, "20170228103000"},
        {"20160229103000", Unit::year, -4, "20120229103000"},
        {"20151231235959", Unit::day, 1, "20160101235959"},
        {"20160131000000", static_cast<Unit>(32), 5, "20160131000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateUtils::addTime(c.date, kTimestamp, c.unit, c.value), c.expected) << c.date << " + " << c.value;
    }
}

TEST_F(DateUtilsTest, AddingDaysAcrossDaylightSavingKeepsTheTimeOfDay) {
    // This zone moves its clocks on 13 March and 6 November 2016, making those local days 23 and
    // 25 hours long. Adding a flat 24 hours would give 13:00 on 13 March in the first case and
    // 23:00 still on 6 November in the second.
    useZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(DateUtils::addTime("2016-03-12 12:00:00", "yyyy-MM-dd HH:mm:ss", Unit::day, 1), "2016-03-13 12:00:00");
    EXPECT_EQ(DateUtils::addTime("2016-11-06 00:00:00", "yyyy-MM-dd HH:mm:ss", Unit::day, 1), "2016-11-07 00:00:00");
}

TEST_F(DateUtilsTest, ConvertsBetweenPatterns) {
    EXPECT_EQ(DateUtils::toCompactDate("2016-02-15"), "20160215");
    EXPECT_EQ(DateUtils::toChineseDateTime("2016-02-05 08:07:09"), "2016年02月05日 08时07分");

    struct Case {
        std::string text, from, to, expected;
    };
    // Fields missing from the source pattern come from 2000-01-01 at midnight, so "10:30" gains
    // that date and "10%" becomes ten seconds past midnight. The percent sign must be matched as
    // plain text, not taken for a format directive.
    const std::vector<Case> cases = {
        {"20160215103000", kTimestamp, "yyyy-MM-dd HH:mm:ss", "2016-02-15 10:30:00"},
        {"2016-02-15 10:30:00", "yyyy-MM-dd HH:mm:ss", kTimestamp, "20160215103000"},
        {"2016年02月15日", "yyyy年MM月dd日", "yy/MM/dd", "16/02/15"},
        {"10:30", "HH:mm", "yyyy-MM-dd HH:mm", "2000-01-01 10:30"},
        {"10%", "ss%", "HH:mm:ss", "00:00:10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateUtils::convertFormat(c.text, c.from, c.to), c.expected) << c.text;
    }
}

TEST_F(DateUtilsTest, TextThatDoesNotMatchItsPatternGivesNothing) {
    // The texts fail in different ways: nothing at all, a missing time, a day or month that does
    // not exist, a trailing character, and no date whatsoever. Each must give an empty result from
    // every function, never a date rolled over to 1 March.
    for (const std::string text :
         {"", "2016-02-15", "2016-02-30 10:00:00", "2016-13-01 10:00:00", "2016-02-15 10:30:00x", "abc"}) {
        EXPECT_EQ(DateUtils::convertFormat(text, "yyyy-MM-dd HH:mm:ss", kTimestamp), "") << text;
        EXPECT_EQ(DateUtils::addTime(text, "yyyy-MM-dd HH:mm:ss", Unit::day, 1), "") << text;
        EXPECT_EQ(DateUtils::getFirstDayOfMonth(text, "yyyy-MM-dd HH:mm:ss"), "") << text;
        EXPECT_EQ(DateUtils::getLastDayOfMonth(text, "yyyy-MM-dd HH:mm:ss"), "") << text;
        EXPECT_FALSE(DateUtils::dateFromString(text, "yyyy-MM-dd HH:mm:ss")) << text;
    }
    EXPECT_EQ(DateUtils::toCompactDate("2016/02/15"), "");
}

TEST_F(DateUtilsTest, DatesAreReadAndWrittenInTheProcessTimeZone) {
    const auto epoch = std::chrono::system_clock::from_time_t(0);
    EXPECT_EQ(DateUtils::dateFromString("19700101080000", kTimestamp), epoch);
    EXPECT_EQ(DateUtils::stringFromDate(epoch, kTimestamp), "19700101080000");

    // The same instant now reads five hours behind UTC. Day 180 is 30 June 1970 at 00:00 UTC, when
    // daylight saving makes the gap four hours, hence 20:00 on the 29th; the winter offset would
    // give 19:00.
    useZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(DateUtils::dateFromString("19691231190000", kTimestamp), epoch);
    EXPECT_EQ(DateUtils::stringFromDate(epoch + std::chrono::hours(24 * 180), "yyyy-MM-dd HH:mm"), "1970-06-29 20:00");
}

TEST_F(DateUtilsTest, CurrentTime) {
    const auto before = std::chrono::system_clock::now();
    const auto now = DateUtils::getCurrentTime();
    ASSERT_EQ(now.size(), 14u);
    const auto read = DateUtils::dateFromString(now, kTimestamp);
    ASSERT_TRUE(read);
    EXPECT_LE(*read, before + std::chrono::seconds(1));
    // The text carries whole seconds, so the value read back can lie slightly before the time
    // taken first. The five seconds leave room for that cut.
    EXPECT_GE(*read, before - std::chrono::seconds(5));
    EXPECT_EQ(DateUtils::getCurrentTime("yyyy").size(), 4u);
}

TEST_F(DateUtilsTest, Age) {
    std::vector<std::string> lines;
    platform::Log::setSink([&lines](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(DateUtils::getAge(""), std::nullopt);
    // The sink holds a reference to the local vector, so it must be replaced before the test
    // returns.
    platform::Log::setSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"birthday.isEmpty"});

    const std::string today = DateUtils::getCurrentTime("yyyy-MM-dd");
    // Works on 29 February too: in 2024 this gives 1994-02-28, which still counts as 30 years, and
    // the following day, 1994-03-01, gives 29.
    const std::string thirtyYearsAgo = DateUtils::addTime(today, "yyyy-MM-dd", Unit::year, -30);
    const std::string dayShort = DateUtils::addTime(thirtyYearsAgo, "yyyy-MM-dd", Unit::day, 1);
    EXPECT_EQ(DateUtils::getAge(thirtyYearsAgo), 30) << thirtyYearsAgo;
    EXPECT_EQ(DateUtils::getAge(dayShort), 29) << dayShort;
    EXPECT_EQ(DateUtils::getAge(today), 0);
    // Unusable text gives no age at all, which callers can tell apart from the 0 of someone born
    // today.
    EXPECT_EQ(DateUtils::getAge("19800132"), std::nullopt);
}

TEST_F(DateUtilsTest, AgeCountsCompletedYearsAndNeverGoesBelowZero) {
    struct Case {
        std::string now;
        std::string birthday;
        int age;
    };
    // Someone born on 29 February is still 0 on 28 February 2017 and turns 1 on 1 March. The next
    // two rows show that the year counts from the birthday itself: 29 the day before, 30 on the
    // day. A birthday in the future gives 0 instead of -1.
    const std::vector<Case> cases = {
        {"20170228120000", "2016-02-29", 0},  {"20170301120000", "2016-02-29", 1}, {"20200615120000", "1990-06-16", 29},
        {"20200615120000", "1990-06-15", 30}, {"20200615120000", "2021-01-01", 0},  // a birthday still to come
    };
    for (const auto& c : cases) {
        const auto now = DateUtils::dateFromString(c.now, kTimestamp);
        ASSERT_TRUE(now);
        // getAge takes today from this clock, so setting it makes the ages independent of the day
        // the test runs. It wants seconds as a double, hence the cast from the system clock's own
        // unit.
        platform::NSDate::setNowForTesting(platform::NSDate::dateWithTimeIntervalSince1970(
            static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now->time_since_epoch()).count())));
        EXPECT_EQ(DateUtils::getAge(c.birthday), c.age) << c.now << " " << c.birthday;
    }
    // An empty value lifts the override, so that later tests see the real time again.
    platform::NSDate::setNowForTesting(std::nullopt);
}

}  // namespace
