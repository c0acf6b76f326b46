#pragma once
// The body of the health profile's save request as the model builds it: keys
// with texts or numbers, written as a form with every number as its decimal
// text (62.5 as "62.5", 170 as "170").

#include "platform/net/URLQuery.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace health {

using FormValue = std::variant<std::string, std::int64_t, double>;
using FormDictionary = std::map<std::string, FormValue>;

// The value as the form carries it: texts unchanged, integers in decimal,
// real numbers in their shortest exact decimal form.
std::string formText(const FormValue& value);

platform::QueryItems toQueryItems(const FormDictionary& dictionary);

// A measured or entered number as the screens show it: general notation with
// at most 15 significant digits, ".0" appended when the text has no point,
// no exponent and is no word (5 shows as 5.0, 6.5 as 6.5, 0.1 as 0.1).
std::string numberText(double value);

// A typed number: the whole text one number in the syntax of the C
// library's conversion in the POSIX locale (sign, then decimal or 0x
// hexadecimal digits with point and exponent, or one of the words inf,
// infinity and nan in any case), ASCII and without blanks. Other texts and
// numbers the conversion finds out of a double's range give none.
std::optional<double> parseTypedNumber(std::string_view text);

// The unit of a history type: "%" for 1 (glycated haemoglobin), else "mmol/L".
std::string historyUnit(std::int64_t type);

}  // namespace health
