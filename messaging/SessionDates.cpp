/*
 * Picks a date pattern by comparing the message's calendar day and year with the present, then
 * formats the time with it.
 */
#include "messaging/SessionDates.h"

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"

using namespace platform;

std::string sessionDateText(std::int64_t milliseconds) {
    const NSDate date = NSDate::dateWithTimeIntervalSince1970(milliseconds / 1000.0);
    const NSDate now = NSDate::date();
    const bool sameYear = NSCalendar::components(date).year == NSCalendar::components(now).year;
    // The full pattern stays for other years, so on 1 January a message of 31 December shows its
    // year, not "昨天".
    std::string format = "yyyy-MM-dd HH:mm:ss";
    if (NSCalendar::isSameDay(date, now)) {
        format = "今天 HH:mm:ss";
    } else if (sameYear && NSCalendar::isSameDay(date, NSCalendar::dateByAddingDays(now, -1))) {
        format = "昨天 HH:mm:ss";
    } else if (sameYear) {
        format = "MM-dd HH:mm:ss";
    }
    return NSDateFormatter(format).stringFromDate(date);
}
