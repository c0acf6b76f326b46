#pragma once
// A REST reply as the reply parsers and the REST client read it: one JSON
// value (number, boolean, string, array, object or null) with lenient reads.
// Looking up a missing key, or any key in a value that is not an object, gives
// null; the conversions to text, integer, double and boolean never fail and
// give the empty text, 0, 0.0 or false for values they cannot read.
//
// The body is read with nlohmann's event reader into a compact, read-only
// document; a JsonValue is a cheap handle on one value of it. Values looked
// up in a reply share the reply's document and keep it alive.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json_document {
struct Document;
struct Node;
}  // namespace json_document

class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    // The null value.
    JsonValue();

    // Reads a reply body. A bare string or number is accepted as a whole
    // body; a body that is not JSON gives null.
    static JsonValue parse(std::string_view body);

    Kind kind() const;

    // The member named exactly by key (case-sensitive, no trimming), or null.
    JsonValue operator[](std::string_view key) const;

    // Text: a string as it is, a number as its shortest decimal text (12, 1.5),
    // a boolean as "true" or "false", anything else the empty text.
    std::string stringValue() const;
    // Integer: a number or a text that holds one decimal number (white space
    // around it allowed) with any fraction cut off toward zero, clamped to the
    // 64-bit range; a boolean as 1 or 0; anything else 0.
    int64_t integerValue() const;
    // Double: a number, or a text that holds one decimal number; a boolean as
    // 1.0 or 0.0; anything else 0.0.
    double doubleValue() const;
    // Boolean: a boolean as it is, a number when not zero, a text by the
    // platform's text rule (after white space, a sign and leading zeros, true
    // when the next character is one of Y y T t 1-9); anything else false.
    bool boolValue() const;

    // What a list walk visits: an array's elements in order, or an object's
    // member values; any other value has none.
    std::vector<JsonValue> listElements() const;
    // An array's elements in order; any other value, an object included, has none.
    std::vector<JsonValue> arrayElements() const;
    // An object's members, each key with its value; any other value has none.
    std::vector<std::pair<std::string, JsonValue>> objectMembers() const;

    // The value as compact JSON text, non-ASCII text unescaped (for the console log).
    std::string dump() const;

private:
    JsonValue(std::shared_ptr<const json_document::Document> document, uint32_t node);
    const json_document::Node& node() const;

    std::shared_ptr<const json_document::Document> document_;  // none for the null value
    uint32_t node_ = 0;
};
