/*
 * Turns the text of a vCard file into address-book entries with the help of the vformat parser.
 * The reader checks the file, has its text split into cards and gives each card a parser of its
 * own, so one that fails is dropped without costing the others. For a card that parses, the
 * properties are walked once and copied into an entry, after which the parsed object is deleted.
 */
#include "messaging/AddressBookReader.h"

#include "messaging/VCardText.h"
#include "messaging/groups/AddressBook.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UIImage.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// Has to stand before the include, since a macro only affects headers read after it.
#define HAVE_INTTYPES_H 1
#include <vf_iface.h>

namespace {

// Photos make a large book; a file larger than this is not an address book.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone ends here; substr would throw if it were given npos as its start.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool isAscii(const std::string& text) {
    // The unsigned type matters: where char is signed, bytes of 0x80 and above would be negative
    // and pass as ASCII.
    for (const unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// The values of a property (N has five, TEL one); a missing value is empty.
std::vector<std::string> valuesOf(VF_PROP_T* prop) {
    void* value = nullptr;
    uint32_t count = 0;
    vf_encoding_t encoding = VF_ENC_UNKNOWN;
    std::vector<std::string> values;
    if (!vf_get_prop_value(prop, &value, &count, &encoding)) return values;
    // Values in another encoding, such as a decoded photo, give an empty list, so callers check
    // for that before they use front().
    if (encoding != VF_ENC_7BIT && encoding != VF_ENC_8BIT && encoding != VF_ENC_QUOTEDPRINTABLE) return values;
    // An 8-bit value is read as a single string, whatever count was reported.
    if (encoding == VF_ENC_8BIT) count = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const char* text = vf_get_prop_value_string(prop, i);
        // A missing value still takes its place, so the given name of N stays at index 1 when the
        // family name is absent.
        values.push_back(text ? trimmed(text) : std::string());
    }
    return values;
}

// The property's qualifiers after its name ("CELL", "TYPE=HOME", ...).
std::vector<std::string> qualifiersOf(VF_PROP_T* prop) {
    std::vector<std::string> qualifiers;
    // Index 0 is the property name itself, which entryOf reads; the first null ends the list.
    for (uint32_t i = 1;; ++i) {
        const char* text = vf_get_prop_name_string(prop, i);
        if (!text) break;
        qualifiers.emplace_back(text);
    }
    return qualifiers;
}

std::string upper(std::string text) {
    // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 text stay intact.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "CELL", "WORK", "HOME"...: the first qualifier that is not an encoding or
// character set, without "TYPE=".
std::string phoneLabel(VF_PROP_T* prop) {
    for (std::string qualifier : qualifiersOf(prop)) {
        qualifier = upper(qualifier);
        // The prefix must go before the test for '=' below, or "TYPE=HOME" would be skipped like
        // "CHARSET=UTF-8". "type=cell,voice" becomes "CELL,VOICE" and is returned as "CELL".
        if (qualifier.rfind("TYPE=", 0) == 0) qualifier = qualifier.substr(5);
        if (qualifier.find('=') != std::string::npos || qualifier == "PREF" || qualifier == "VOICE") continue;
        return qualifier.substr(0, qualifier.find(','));
    }
    return {};
}

// "Family Given" for Latin names written "Given Family"; Chinese names are
// written family name first, without a blank.
std::string structuredName(const std::vector<std::string>& parts) {
    const std::string family = parts.size() > 0 ? parts[0] : std::string();
    const std::string given = parts.size() > 1 ? parts[1] : std::string();
    // With one part empty, the sum is simply the other part, without a stray blank.
    if (family.empty() || given.empty()) return family + given;
    if (!isAscii(family) || !isAscii(given)) return family + given;
    // The parts "Doe" and "Jane" give "Jane Doe".
    return given + " " + family;
}

std::shared_ptr<platform::UIImage> photoOf(VF_PROP_T* prop) {
    void* value = nullptr;
    uint32_t size = 0;
    vf_encoding_t encoding = VF_ENC_UNKNOWN;
    if (!vf_get_prop_value(prop, &value, &size, &encoding)) return nullptr;
    std::vector<std::uint8_t> bytes;
    if (encoding == VF_ENC_BASE64) {
        const auto* data = static_cast<const std::uint8_t*>(value);
        // The bytes are copied, so the image does not depend on the parsed card, which is deleted
        // once its entry is built.
        bytes.assign(data, data + size);
    } else {
        // vCard 3.0 writes "ENCODING=b", which the parser leaves as text.
        bool inlineBase64 = false;
        for (const std::string& qualifier : qualifiersOf(prop))
            inlineBase64 = inlineBase64 || upper(qualifier) == "ENCODING=B";
        const std::vector<std::string> values = valuesOf(prop);
        // Without the inline marker the value is not taken for image data, so a photo given as a
        // link yields null.
        if (!inlineBase64 || values.empty()) return nullptr;
        const auto decoded = platform::base64Decode(values.front());
        if (!decoded) return nullptr;
        bytes.assign(decoded->begin(), decoded->end());
    }
    if (bytes.empty()) return nullptr;
    return platform::UIImage::imageWithData(std::move(bytes));
}

std::shared_ptr<AddressBook> entryOf(VF_OBJECT_T* card) {
    auto entry = std::make_shared<AddressBook>();
    std::string fullName;
    std::string name;
    VF_PROP_T* prop = nullptr;
    // The search stops at the first property of any name, which is why the loop handles a property
    // before it asks for the next.
    if (vf_get_property(&prop, card, VFGP_FIND, nullptr, VFP_ANY, nullptr)) {
        do {
            const std::string property =
                upper(vf_get_prop_name_string(prop, 0) ? vf_get_prop_name_string(prop, 0) : "");
            if (property == VFP_FULLNAME) {
                const auto values = valuesOf(prop);
                if (!values.empty()) fullName = values.front();
            } else if (property == VFP_NAME) {
                name = structuredName(valuesOf(prop));
            } else if (property == VFP_TELEPHONE) {
                const auto values = valuesOf(prop);
                if (!values.empty() && !values.front().empty())
                    entry->phones.push_back({phoneLabel(prop), values.front()});
            } else if (property == VFP_PHOTO && !entry->head) {
                // A photo that cannot be decoded leaves head null, so a later one in the same card
                // still gets its turn.
                entry->head = photoOf(prop);
            }
        } while (vf_get_next_property(&prop));
    }
    // Decided after the loop because the full name and the structured name may come in either
    // order.
    if (!fullName.empty()) name = fullName;
    if (name.empty() && entry->phones.empty()) return nullptr;
    // The check above guarantees at least one number when the name is empty.
    entry->setName(name.empty() ? entry->firstPhone() : name);
    return entry;
}

}  // namespace

std::vector<std::shared_ptr<AddressBook>> readAddressBookFile(const std::filesystem::path& file) {
    std::vector<std::shared_ptr<AddressBook>> entries;
    std::error_code error;
    // The overloads with an error code report a failure through it instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) return entries;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kMaxFileBytes) {
        platform::Log::warning("address book: contacts.vcf is unreadable or too large");
        return entries;
    }
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::string& card : wellFormedCards(text)) {
        VF_PARSER_T* parser = nullptr;
        VF_OBJECT_T* object = nullptr;
        if (!vf_parse_init(&parser, &object)) continue;
        const bool parsed = vf_parse_text(parser, card.data(), static_cast<int>(card.size()));
        // Called even when parsing the text failed, so that each parser that was started is also
        // ended; both results are judged together below.
        const bool ended = vf_parse_end(parser);
        const char* type = object ? vf_get_object_type(object) : nullptr;
        if (parsed && ended && type && upper(type) == VF_NAME_VCARD) {
            if (auto entry = entryOf(object)) entries.push_back(std::move(entry));
        }
        // Rejected cards are deleted too. The entry has its own copies of the names, numbers and
        // photo by now.
        if (object) vf_delete_object(object, TRUE);
    }
    return entries;
}
