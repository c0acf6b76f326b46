/*
 * Parses a reply body into one flat document and reads values out of it leniently. parse lets
 * nlohmann's event reader drive DocumentBuilder, which fills the tables of nodes, entries and
 * text; a JsonValue is then a shared pointer to that document plus a node index. Lookups hand out
 * further JsonValues on the same document, which lives as long as one of them does. A failed
 * parse, a missing key or an unsuitable kind gives null, empty text, 0 or false rather than an
 * error, so lookups can be chained.
 */
#include "app/core/parsers/JsonValue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// Wider than JSON's own white space by form feed and vertical tab; it applies to the contents of
// string values, not to the layout of the body.
bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A text that holds exactly one decimal number: an optional sign, digits with
// an optional fraction (at least one digit in all), an optional exponent.
struct DecimalText {
    bool negative = false;
    std::string_view unsignedText;  // the number without its sign
    bool integral = true;           // no fraction and no exponent
};

// Splits the text instead of converting it, so the caller can choose exact integer or double
// reading. " -12.50 " gives negative, "12.50" and not integral; ".5" and "5." pass, while "", "+",
// "12abc" and "1e" give nothing.
std::optional<DecimalText> readDecimalText(std::string_view text) {
    text = trimmed(text);
    DecimalText result;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        result.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        result.integral = false;
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        result.integral = false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    result.unsignedText = text;
    return result;
}

// The sign was split off beforehand because from_chars accepts no leading plus. A number that a
// double cannot hold, such as "1e999", gives nothing, which the callers turn into 0.
std::optional<double> doubleFromText(const DecimalText& number) {
    double value = 0;
    const char* first = number.unsignedText.data();
    const char* last = first + number.unsignedText.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return number.negative ? -value : value;
}

int64_t truncatedToInteger(double value) {
    // 2^63 is exact as a double while the largest int64_t is not, hence this bound. NaN and the
    // bounds must be handled before the cast, which is undefined for values that do not fit.
    // Otherwise 3.9 gives 3 and -3.9 gives -3.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isnan(value)) return 0;
    if (value >= limit) return std::numeric_limits<int64_t>::max();
    if (value <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t integerFromText(std::string_view text) {
    std::optional<DecimalText> number = readDecimalText(text);
    if (!number) return 0;
    if (number->integral) {
        // Read whole numbers digit-exact, so that long identifiers and counts
        // keep every digit.
        uint64_t magnitude = 0;
        const char* first = number->unsignedText.data();
        const char* last = first + number->unsignedText.size();
        auto [end, error] = std::from_chars(first, last, magnitude);
        constexpr uint64_t maxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        if (error == std::errc() && end == last) {
            // The magnitude is unsigned, so 2^63 fits in it: "-9223372036854775808" is one above
            // maxMagnitude and takes the minimum, its exact value, without a negation that would
            // overflow.
            if (number->negative) {
                return magnitude > maxMagnitude ? std::numeric_limits<int64_t>::min()
                                                : -static_cast<int64_t>(magnitude);
            }
            return magnitude > maxMagnitude ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
        }
        // More digits than 64 bits can hold still make a number, so it is clamped by its sign
        // rather than read as 0.
        if (error == std::errc::result_out_of_range) {
            return number->negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        return 0;
    }
    // Reached for texts with a point or an exponent: "2.9" gives 2, "1e3" gives 1000.
    std::optional<double> value = doubleFromText(*number);
    return value ? truncatedToInteger(*value) : 0;
}

// The platform's text-to-boolean rule.
bool boolFromText(std::string_view text) {
    // Blanks, one sign and leading zeros are skipped, and the one character after them decides:
    // "yes", "T" and " +007" are true; "no" and "0.5" are false, the latter because the skipping
    // stops at the point.
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string shortestText(double value) {
    // The shortest form that reads back as the same double takes at most 24 characters, so 32 are
    // enough; 2.0 gives "2".
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

}  // namespace

namespace json_document {

// The document: every value of the body as one node; the elements of an
// array and the members of an object as consecutive entries; all texts and
// keys in one buffer. Positions are 32-bit, which bounds a body to 4 GiB.
using Index = uint32_t;

// kind, and for numbers also number, tells which union member is in use, so a reader must check
// them first. Nulls and booleans leave the union at its integer 0.
struct Node {
    enum class Number : uint8_t { Integer, Unsigned, Float };
    struct Span {
        Index first;  // text offset, or first entry of a container
        Index count;  // text length, or number of entries
    };

    JsonValue::Kind kind = JsonValue::Kind::Null;
    Number number = Number::Integer;
    bool boolean = false;
    // Set by DocumentBuilder::close for large objects; operator[] relies on it to choose binary
    // search.
    bool entriesSortedByKey = false;
    union {
        int64_t integer = 0;
        uint64_t unsignedInteger;
        double floating;
        Span span;  // strings, arrays and objects
    };
};

// One place in a container: the child's position in nodes, with the member's name as a range of
// the text buffer.
struct Entry {
    Index keyOffset = 0;  // member name; empty for array elements
    Index keyLength = 0;
    Index node = 0;
};

// The tables refer to each other by position, not by pointer, because they move in memory when
// they grow during parsing.
struct Document {
    std::vector<Node> nodes;
    std::vector<Entry> entries;
    std::string text;

    std::string_view textAt(Index offset, Index length) const { return std::string_view(text).substr(offset, length); }
    std::string_view textOf(const Node& node) const { return textAt(node.span.first, node.span.count); }
    std::string_view key(const Entry& entry) const { return textAt(entry.keyOffset, entry.keyLength); }
};

}  // namespace json_document

namespace {

using json_document::Document;
using json_document::Entry;
using json_document::Index;
using json_document::Node;
using Kind = JsonValue::Kind;

// Objects with more members than this are sorted by key once they are read,
// so that lookups in large objects stay logarithmic.
constexpr size_t kLinearLookupLimit = 8;

// Writes the number from its stored value, not from its spelling in the body: 1.50 gives "1.5".
std::string numberText(const Node& node) {
    switch (node.number) {
    case Node::Number::Integer: return std::to_string(node.integer);
    case Node::Number::Unsigned: return std::to_string(node.unsignedInteger);
    case Node::Number::Float: return shortestText(node.floating);
    }
    return {};
}

// Builds a document from the values of a body in document order, as
// nlohmann's event reader hands them over. That reader keeps its own stack
// of open containers, so deeply nested bodies cannot exhaust the call stack.
// An integer beyond 64 bits arrives as the nearest double; a number beyond
// the double range is an error of the reader.
class DocumentBuilder {
public:
    explicit DocumentBuilder(Document& document) : document_(document) {}

    bool null() {
        add(Node{});
        return true;
    }
    bool boolean(bool value) {
        Node node;
        node.kind = Kind::Boolean;
        node.boolean = value;
        add(node);
        return true;
    }
    bool number_integer(int64_t value) {
        Node node;
        node.kind = Kind::Number;
        node.integer = value;
        add(node);
        return true;
    }
    bool number_unsigned(uint64_t value) {
        Node node;
        node.kind = Kind::Number;
        node.number = Node::Number::Unsigned;
        node.unsignedInteger = value;
        add(node);
        return true;
    }
    bool number_float(double value, const std::string& /*token*/) {
        Node node;
        node.kind = Kind::Number;
        node.number = Node::Number::Float;
        node.floating = value;
        add(node);
        return true;
    }
    bool string(std::string& value) {
        Node node;
        node.kind = Kind::String;
        node.span = Node::Span{store(value), static_cast<Index>(value.size())};
        add(node);
        return true;
    }
    bool binary(nlohmann::json::binary_t& /*value*/) { return false; }  // not in JSON text
    // Remembers the name for the value that follows; add() puts it into that value's entry. If the
    // value is a container, open() adds its entry before inner keys overwrite the name.
    bool key(std::string& name) {
        keyOffset_ = store(name);
        keyLength_ = static_cast<Index>(name.size());
        return true;
    }
    bool start_object(std::size_t /*members*/) { return open(Kind::Object); }
    bool start_array(std::size_t /*elements*/) { return open(Kind::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Returning false makes sax_parse fail, which readBody passes on to parse().
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& /*error*/) {
        return false;
    }

private:
    // firstPending is the size of pending_ when the container was opened; its own entries begin
    // there.
    struct Open {
        Index node;
        size_t firstPending;
    };

    bool open(Kind kind) {
        Node node;
        node.kind = kind;
        // Added while the parent is still on top of open_, so the entry goes to the parent; after
        // that the container itself becomes the innermost one.
        Index index = add(node);
        open_.push_back(Open{index, pending_.size()});
        return true;
    }

    // Moves the closed container's entries, now complete, next to each other.
    bool close() {
        // In {"a":[1,2],"b":3}, pending_ holds a, 1 and 2 when the array closes: 1 and 2 move to
        // entries 0 and 1, and a stays. When the object closes, a and b become entries 2 and 3, so
        // its span starts at 2 and counts 2.
        Open closed = open_.back();
        open_.pop_back();
        Node& node = document_.nodes[closed.node];
        auto first = pending_.begin() + static_cast<std::ptrdiff_t>(closed.firstPending);
        // Taken before the insert, as the present size of entries is the position the first moved
        // entry will get.
        node.span =
            Node::Span{static_cast<Index>(document_.entries.size()), static_cast<Index>(pending_.end() - first)};
        document_.entries.insert(document_.entries.end(), first, pending_.end());
        pending_.erase(first, pending_.end());
        if (node.kind == Kind::Object && node.span.count > kLinearLookupLimit) {
            const Document& document = document_;
            auto begin = document_.entries.begin() + node.span.first;
            // The object's entries are the last in the table, so the range runs to its end. The
            // sort must be stable: members with the same name keep their reply order, which lets
            // the lookup find the last one. Objects sorted here are afterwards listed in key
            // order, smaller ones in reply order.
            std::stable_sort(begin, document_.entries.end(),
                             [&document](const Entry& a, const Entry& b) { return document.key(a) < document.key(b); });
            node.entriesSortedByKey = true;
        }
        return true;
    }

    Index store(std::string_view value) {
        auto offset = static_cast<Index>(document_.text.size());
        document_.text.append(value);
        return offset;
    }

    Index add(const Node& node) {
        auto index = static_cast<Index>(document_.nodes.size());
        document_.nodes.push_back(node);
        // The outermost value has no container around it and gets no entry; it is node 0, where
        // parse() expects it.
        if (!open_.empty()) {
            bool inObject = document_.nodes[open_.back().node].kind == Kind::Object;
            pending_.push_back(Entry{inObject ? keyOffset_ : 0, inObject ? keyLength_ : 0, index});
        }
        return index;
    }

    Document& document_;
    std::vector<Open> open_;
    std::vector<Entry> pending_;  // entries of the containers still open, innermost last
    Index keyOffset_ = 0;
    Index keyLength_ = 0;
};

// Reads the whole body into the document; false when it is not exactly one
// JSON value with nothing but white space around it. nlohmann's reader takes
// a zero byte for the end of its input, so a body holding one (never valid
// JSON) is refused before it is read.
bool readBody(std::string_view body, DocumentBuilder& builder) {
    if (body.find('\0') != std::string_view::npos) return false;
    return nlohmann::json::sax_parse(body.begin(), body.end(), &builder);
}

void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            // The cast keeps bytes of multi-byte UTF-8 characters, which are negative where char
            // is signed, from passing as control characters; they are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
    }
}

}  // namespace

JsonValue::JsonValue() = default;

JsonValue::JsonValue(std::shared_ptr<const Document> document, Index node)
    : document_(std::move(document)), node_(node) {}

JsonValue JsonValue::parse(std::string_view body) {
    // Positions and lengths are stored in 32 bits, so a body they could not address is refused up
    // front and reads as null.
    if (body.size() >= std::numeric_limits<Index>::max()) return JsonValue();
    auto document = std::make_shared<Document>();
    // Texts never take more room than the body; values take at least a few
    // bytes each, so most bodies need no regrowth of the node table.
    document->text.reserve(body.size());
    document->nodes.reserve(body.size() / 16 + 1);
    document->entries.reserve(body.size() / 16 + 1);
    DocumentBuilder builder(*document);
    // What was read before the error is dropped with the document. The caller gets a null value,
    // the same as for the body "null".
    if (!readBody(body, builder)) return JsonValue();
    return JsonValue(std::move(document), 0);  // the body's value is the first node
}

const Node& JsonValue::node() const {
    // Stands in when there is no document, so the readers below need no pointer check.
    static const Node null{};
    return document_ ? document_->nodes[node_] : null;
}

JsonValue::Kind JsonValue::kind() const { return node().kind; }

// A missing key and a value that is not an object both give null, so reply["page"]["pageSize"] can
// be asked for without a page. A member sent as null looks the same as a missing one.
JsonValue JsonValue::operator[](std::string_view key) const {
    const Node& object = node();
    if (object.kind != Kind::Object) return JsonValue();
    const Document& document = *document_;
    auto begin = document.entries.begin() + object.span.first;
    auto end = begin + object.span.count;
    // A key that occurs twice gives its last value.
    if (object.entriesSortedByKey) {
        // Lands just past the last entry with this key, so the entry before it is the latest of
        // equal names, provided its key matches at all.
        auto after = std::upper_bound(begin, end, key, [&document](std::string_view name, const Entry& entry) {
            return name < document.key(entry);
        });
        if (after == begin || document.key(*(after - 1)) != key) return JsonValue();
        return JsonValue(document_, (after - 1)->node);
    }
    // Scanning from the back meets the last of equal names first.
    for (auto it = end; it != begin;) {
        --it;
        if (document.key(*it) == key) return JsonValue(document_, it->node);
    }
    return JsonValue();
}

std::string JsonValue::stringValue() const {
    const Node& n = node();
    switch (n.kind) {
    case Kind::String: return std::string(document_->textOf(n));
    case Kind::Number: return numberText(n);
    case Kind::Boolean: return n.boolean ? "true" : "false";
    // Nulls, arrays and objects give empty text, so a missing text cannot be told from an empty
    // one.
    default: return {};
    }
}

int64_t JsonValue::integerValue() const {
    const Node& n = node();
    switch (n.kind) {
    case Kind::String: return integerFromText(document_->textOf(n));
    case Kind::Number:
        switch (n.number) {
        case Node::Number::Integer: return n.integer;
        case Node::Number::Unsigned: {
            constexpr auto max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            // Clamped because the cast would turn values above the int64_t maximum negative.
            return n.unsignedInteger > max ? std::numeric_limits<int64_t>::max()
                                           : static_cast<int64_t>(n.unsignedInteger);
        }
        case Node::Number::Float: return truncatedToInteger(n.floating);
        }
        return 0;
    case Kind::Boolean: return n.boolean ? 1 : 0;
    default: return 0;
    }
}

double JsonValue::doubleValue() const {
    const Node& n = node();
    switch (n.kind) {
    case Kind::String: {
        std::optional<DecimalText> number = readDecimalText(document_->textOf(n));
        if (!number) return 0.0;
        return doubleFromText(*number).value_or(0.0);
    }
    case Kind::Number:
        switch (n.number) {
        // Beyond 2^53 an integer may be rounded to a neighbouring double; integerValue and
        // stringValue keep its digits.
        case Node::Number::Integer: return static_cast<double>(n.integer);
        case Node::Number::Unsigned: return static_cast<double>(n.unsignedInteger);
        case Node::Number::Float: return n.floating;
        }
        return 0.0;
    case Kind::Boolean: return n.boolean ? 1.0 : 0.0;
    default: return 0.0;
    }
}

bool JsonValue::boolValue() const {
    const Node& n = node();
    switch (n.kind) {
    // Texts and numbers follow different rules: the number 0.5 is true, being other than 0, while
    // the text "0.5" is false.
    case Kind::String: return boolFromText(document_->textOf(n));
    case Kind::Number:
        switch (n.number) {
        case Node::Number::Integer: return n.integer != 0;
        case Node::Number::Unsigned: return n.unsignedInteger != 0;
        case Node::Number::Float: return n.floating != 0.0;
        }
        return false;
    case Kind::Boolean: return n.boolean;
    default: return false;
    }
}

// Takes an object too and gives its member values without their names; arrayElements is the strict
// form. The elements share the document, so they may outlive the value they came from.
std::vector<JsonValue> JsonValue::listElements() const {
    const Node& n = node();
    if (n.kind != Kind::Array && n.kind != Kind::Object) return {};
    std::vector<JsonValue> elements;
    elements.reserve(n.span.count);
    for (Index i = 0; i < n.span.count; ++i)
        elements.push_back(JsonValue(document_, document_->entries[n.span.first + i].node));
    return elements;
}

std::vector<JsonValue> JsonValue::arrayElements() const {
    if (kind() != Kind::Array) return {};
    return listElements();
}

// A name that occurs twice is listed twice here, unlike in operator[], which picks the last.
std::vector<std::pair<std::string, JsonValue>> JsonValue::objectMembers() const {
    const Node& n = node();
    if (n.kind != Kind::Object) return {};
    std::vector<std::pair<std::string, JsonValue>> members;
    members.reserve(n.span.count);
    for (Index i = 0; i < n.span.count; ++i) {
        const Entry& entry = document_->entries[n.span.first + i];
        members.emplace_back(std::string(document_->key(entry)), JsonValue(document_, entry.node));
    }
    return members;
}

// Writes compact JSON without spaces. A pass of the loop writes either one closing bracket or one
// child of the innermost open container.
std::string JsonValue::dump() const {
    std::string out;
    struct Open {
        // Points into the document's node table, which no longer changes, so it stays valid while
        // the stack grows.
        const Node* container;
        size_t next;
    };
    std::vector<Open> open;  // no recursion: nesting depth is the reply's to choose
    auto write = [&](const Node& n) {
        switch (n.kind) {
        case Kind::Null: out += "null"; break;
        case Kind::Boolean: out += n.boolean ? "true" : "false"; break;
        case Kind::Number: out += numberText(n); break;
        case Kind::String:
            out += '"';
            appendEscaped(out, document_->textOf(n));
            out += '"';
            break;
        case Kind::Array:
            out += '[';
            open.push_back(Open{&n, 0});
            break;
        case Kind::Object:
            out += '{';
            open.push_back(Open{&n, 0});
            break;
        }
    };
    write(node());
    while (!open.empty()) {
        Open& current = open.back();
        const Node& container = *current.container;
        // Also true at once for an empty container, which gives [] or {}.
        if (current.next == container.span.count) {
            out += container.kind == Kind::Array ? ']' : '}';
            open.pop_back();
            continue;
        }
        const Entry& entry = document_->entries[container.span.first + current.next];
        if (current.next > 0) out += ',';
        // Must come before write(): writing a container pushes onto open, which may move its
        // elements and leave current dangling.
        ++current.next;
        if (container.kind == Kind::Object) {
            out += '"';
            appendEscaped(out, document_->key(entry));
            out += "\":";
        }
        write(document_->nodes[entry.node]);
    }
    return out;
}
