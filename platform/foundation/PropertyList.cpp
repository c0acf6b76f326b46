/*
 * Turns XML property-list text into a tree of PlistValue. read() loads the file and hands its text
 * to parse(), which checks the outer structure and lets parseValue() descend through the elements.
 * The helpers throw ParseError on bad content and parse() catches it, so one bad element discards
 * the whole list.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

using tinyxml2::XMLElement;

struct ParseError {
    std::string reason;
};

// Property lists are at most this deep; deeper input is refused rather than
// allowed to exhaust the stack.
constexpr int kMaxDepth = 64;

// GetText() gives null for an element without text, which reads as an empty text here.
std::string textOf(const XMLElement& element) {
    const char* text = element.GetText();
    return text ? text : "";
}

std::int64_t parseInteger(const std::string& text) {
    std::string_view digits = text;
    // from_chars() takes no leading plus sign, so it is dropped first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars() stops at the first character it cannot use, so the end is checked too: "12a" is
    // refused, as is a number beyond 64 bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        throw ParseError{"bad integer \"" + text + "\""};
    }
    return value;
}

double parseReal(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    // Unlike strtod(), this ignores the locale, so the decimal separator is always a point.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        throw ParseError{"bad real \"" + text + "\""};
    }
    return value;
}

// Dates are written in UTC as 2024-01-31T08:00:00Z.
NSDate parseDate(const std::string& text) {
    int year, month, day, hour, minute, second;
    char zone = 0;
    int consumed = 0;
    // %n is not counted among the seven conversions. It records the length read, which must equal
    // the text's, so anything after the Z is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &year, &month, &day, &hour, &minute, &second, &zone,
                    &consumed) != 7 ||
        zone != 'Z' || static_cast<std::size_t>(consumed) != text.size() || month < 1 || month > 12 || day < 1 ||
        day > 31 || hour > 23 || minute > 59 || second > 60) {
        throw ParseError{"bad date \"" + text + "\""};
    }
    std::tm fields{};
    // tm counts years from 1900 and months from 0: January 2024 is 124 and 0.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm() takes the fields as UTC; mktime() would apply the local time zone.
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(::timegm(&fields)));
}

std::string parseData(const std::string& text) {
    std::string compact;
    // Data may be wrapped and indented in the XML, so blanks and line breaks are removed before
    // decoding.
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
    }
    auto bytes = base64Decode(compact);
    if (!bytes) throw ParseError{"bad base64 data"};
    return *bytes;
}

PlistValue parseValue(const XMLElement& element, int depth) {
    if (depth > kMaxDepth) throw ParseError{"nested too deeply"};
    std::string_view tag = element.Name();
    if (tag == "string") return textOf(element);
    if (tag == "integer") return parseInteger(textOf(element));
    if (tag == "real") return parseReal(textOf(element));
    if (tag == "true") return true;
    if (tag == "false") return false;
    if (tag == "date") return parseDate(textOf(element));
    // Wrapped in Data because a bare std::string would become a text value.
    if (tag == "data") return PlistValue::Data{parseData(textOf(element))};
    if (tag == "array") {
        PlistValue::Array items;
        for (const XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
            items.push_back(parseValue(*child, depth + 1));
        }
        return items;
    }
    if (tag == "dict") {
        PlistValue::Dictionary entries;
        for (const XMLElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), "key") != 0) throw ParseError{"dict entry without a key"};
            const XMLElement* value = child->NextSiblingElement();
            if (!value) throw ParseError{"key \"" + textOf(*child) + "\" without a value"};
            // A repeated key keeps its last value.
            entries[textOf(*child)] = parseValue(*value, depth + 1);
            // Steps onto the value so that the loop's own advance lands on the next key.
            child = value;
        }
        return entries;
    }
    throw ParseError{"unknown element <" + std::string(tag) + ">"};
}

}  // namespace

std::optional<PlistValue> PropertyList::parse(std::string_view xml) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        Log::warning(std::string("Property list is not well-formed XML: ") + document.ErrorStr());
        return std::nullopt;
    }
    const XMLElement* root = document.RootElement();
    const XMLElement* value = root ? root->FirstChildElement() : nullptr;
    // Exactly one value is allowed: an empty plist element and one with two values are both
    // refused.
    if (!root || std::strcmp(root->Name(), "plist") != 0 || !value || value->NextSiblingElement()) {
        Log::warning("Property list must be a <plist> element holding one value");
        return std::nullopt;
    }
    try {
        return parseValue(*value, 0);
    } catch (const ParseError& error) {
        Log::warning("Property list is damaged: " + error.reason);
        return std::nullopt;
    }
}

std::optional<PlistValue> PropertyList::read(const std::filesystem::path& file) {
    auto text = readWholeFile(file);
    if (!text) {
        Log::warning("Property list " + file.string() + " cannot be read");
        return std::nullopt;
    }
    auto value = parse(*text);
    // parse() does not know the file, so this second warning names it.
    if (!value) Log::warning("Property list " + file.string() + " was not loaded");
    return value;
}

}  // namespace platform
