/*
 * Turns the core's JSON texts into the library's models. The public readers parse their text with
 * parse(), which first puts the version numbers in quotes, then copy the fields out through
 * text(), number() and unsignedNumber() before the tree is freed on return. Lists go through
 * eachOf() with a reader for one entry, and received() chooses between a message and a group
 * notice by the kind. A text that does not parse gives a null tree, which cJSON's lookups accept,
 * so the fields fall back to empty values and defaults. No state is kept between calls.
 */
#include "clientlib/ReplyModels.h"

#include "platform/foundation/Base64.h"

#include <cJSON.h>

#include <cctype>
#include <string_view>

namespace {

// Frees the whole tree, so item pointers and C strings taken from it are valid as long as its Json
// lives.
struct JsonDelete {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using Json = std::unique_ptr<cJSON, JsonDelete>;

// The core writes 64-bit versions as exact JSON integers, which cJSON would
// read as doubles and round: they are read as texts instead.
std::string versionsQuoted(const std::string& text) {
    // Walks from quote to quote and copies the text in pieces: {"version":12} becomes
    // {"version":"12"}. Left unquoted, 9007199254740993 would come back from a double as
    // 9007199254740992.
    std::string out;
    out.reserve(text.size() + 8);
    // Start of the part not yet written to out.
    std::size_t copied = 0;
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        if (at > 0 && text[at - 1] == '\\') continue;  // a quote inside a string
        // The keys include both their quotes, so "version" does not match inside "pversion" or
        // "softVersion".
        static constexpr std::string_view keys[] = {"\"version\"", "\"historyver\"", "\"pversion\""};
        std::size_t end = 0;
        for (std::string_view key : keys) {
            if (text.compare(at, key.size(), key) == 0) end = at + key.size();
        }
        if (end == 0) continue;
        std::size_t digits = text.find_first_not_of(" \t\n", end);
        // Without a colon after it the match is a value, not a key, and stays as it is.
        if (digits == std::string::npos || text[digits] != ':') continue;
        digits = text.find_first_not_of(" \t\n", digits + 1);
        // A value already in quotes is left alone, so running a text through here twice changes
        // nothing more. The cast keeps isdigit() defined for bytes above 127.
        if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[digits]))) continue;
        std::size_t after = digits;
        while (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after]))) ++after;
        out.append(text, copied, digits - copied);
        out += '"';
        out.append(text, digits, after - digits);
        out += '"';
        copied = after;
        // The loop searches on from at + 1, which is the first character after the digits.
        at = after - 1;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

Json parse(const std::string& text) { return Json(cJSON_Parse(versionsQuoted(text).c_str())); }

// Reads a version quoted by parse() as well as a plain number. A missing item, a JSON number below
// zero and a string that stoull() rejects, for having no digits or too large a value, give 0.
std::uint64_t unsignedNumber(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (cJSON_IsNumber(item)) return item->valuedouble > 0 ? static_cast<std::uint64_t>(item->valuedouble) : 0;
    if (!cJSON_IsString(item)) return 0;
    try {
        return std::stoull(item->valuestring);
    } catch (const std::exception&) {
        return 0;
    }
}

// A number comes back as its printed digits, so an id sent as 42 reads the same as "42". A missing
// item, null, a boolean, an object or an array gives an empty text.
std::string text(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (cJSON_IsString(item)) return item->valuestring;
    if (cJSON_IsNumber(item)) {
        // The printed buffer belongs to the caller, so it is copied and then given back to cJSON.
        char* printed = cJSON_PrintUnformatted(item);
        std::string value = printed;
        cJSON_free(printed);
        return value;
    }
    return {};
}

// Exact for 64-bit numbers: the core writes them as plain integers, which a
// double would round.
std::optional<std::int64_t> number(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    // Nothing for a missing item or another JSON type, so that the caller's fallback applies.
    if (!cJSON_IsNumber(item) && !cJSON_IsString(item)) return std::nullopt;
    const std::string digits = text(object, key);
    try {
        std::size_t used = 0;
        std::int64_t value = std::stoll(digits, &used);
        // The integer has to fill the whole text. For 1.5 stoll() stops after one character, and
        // the double below is cut to 1.
        if (used == digits.size()) return value;
    } catch (const std::exception&) {
    }
    // A string that is no integer ends here too. cJSON leaves its valuedouble at 0, so it reads as
    // 0 and not as the fallback.
    return static_cast<std::int64_t>(item->valuedouble);
}

std::int64_t number(const cJSON* object, const char* key, std::int64_t fallback) {
    return number(object, key).value_or(fallback);
}

// A missing array gives an empty list. Entries that are not objects are skipped, so the result can
// be shorter than the array. The read function must copy what it keeps, because root is freed on
// return.
template <typename Item>
std::vector<Item> eachOf(const std::string& json, const char* arrayKey, Item (*read)(const cJSON*)) {
    std::vector<Item> items;
    Json root = parse(json);
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root.get(), arrayKey);
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, list) {
        if (cJSON_IsObject(entry)) items.push_back(read(entry));
    }
    return items;
}

// Empty parts are dropped: "a,,b," gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> splitAccounts(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// Text that does not decode reads as empty, the same as a missing field.
std::string decodedText(const std::string& base64) { return platform::base64Decode(base64).value_or(""); }

// Fills the fields the notice types share. Callers have to name the type, since it cannot be
// deduced from the argument; a plain noticeOf(json) therefore picks the overload further down that
// reads a whole message.
template <typename Notice>
std::shared_ptr<Notice> noticeOf(const cJSON* json) {
    auto notice = std::make_shared<Notice>();
    notice->groupId = text(json, "groupId");
    notice->groupName = text(json, "groupName");
    notice->sender = text(json, "sender");
    notice->dateCreated = text(json, "dateCreated");
    return notice;
}

std::shared_ptr<RVGroupNoticeMessage> readNotice(const cJSON* json) {
    const std::int64_t kind = number(json, "messageType", -1);
    std::shared_ptr<RVGroupNoticeMessage> notice;
    switch (kind) {
    case RVGroupNoticeMessage::Dismiss: notice = noticeOf<RVDismissGroupMsg>(json); break;
    case RVGroupNoticeMessage::Invited: {
        auto invited = noticeOf<RVInviterMsg>(json);
        invited->admin = text(json, "admin");
        invited->nickName = text(json, "nickName");
        invited->declared = text(json, "declared");
        invited->confirm = number(json, "confirm", 0);
        notice = invited;
        break;
    }
    case RVGroupNoticeMessage::Proposed: {
        auto proposed = noticeOf<RVProposerMsg>(json);
        proposed->proposer = text(json, "proposer");
        proposed->nickName = text(json, "nickName");
        proposed->declared = text(json, "declared");
        // A missing confirm counts as 1 here, while the other notices with that field take 0.
        proposed->confirm = number(json, "confirm", 1);
        notice = proposed;
        break;
    }
    case RVGroupNoticeMessage::Joined: {
        auto joined = noticeOf<RVJoinGroupMsg>(json);
        joined->member = text(json, "member");
        joined->nickName = text(json, "nickName");
        joined->declared = text(json, "declared");
        notice = joined;
        break;
    }
    case RVGroupNoticeMessage::Quit: {
        auto quit = noticeOf<RVQuitGroupMsg>(json);
        quit->member = text(json, "member");
        quit->nickName = text(json, "nickName");
        notice = quit;
        break;
    }
    case RVGroupNoticeMessage::Removed: {
        auto removed = noticeOf<RVRemoveMemberMsg>(json);
        removed->member = text(json, "member");
        removed->nickName = text(json, "nickName");
        notice = removed;
        break;
    }
    case RVGroupNoticeMessage::InviteAnswered: {
        auto answered = noticeOf<RVReplyInviteGroupMsg>(json);
        answered->admin = text(json, "admin");
        answered->member = text(json, "member");
        answered->nickName = text(json, "nickName");
        answered->confirm = number(json, "confirm", 0);
        notice = answered;
        break;
    }
    case RVGroupNoticeMessage::JoinAnswered: {
        auto answered = noticeOf<RVReplyJoinGroupMsg>(json);
        answered->admin = text(json, "admin");
        answered->member = text(json, "member");
        answered->nickName = text(json, "nickName");
        answered->confirm = number(json, "confirm", 0);
        notice = answered;
        break;
    }
    case RVGroupNoticeMessage::Modified: {
        auto modified = noticeOf<RVModifyGroupMsg>(json);
        modified->member = text(json, "member");
        const cJSON* changes = cJSON_GetObjectItemCaseSensitive(json, "modifyDic");
        const cJSON* change = nullptr;
        // The children of an object carry their key in string, and their values are copied as
        // text, numbers included. Array elements have no key and are skipped.
        cJSON_ArrayForEach(change, changes) {
            if (change->string) modified->modifyDic[change->string] = text(changes, change->string);
        }
        notice = modified;
        break;
    }
    // A kind without a case gives no notice at all, not one with just the shared fields.
    default: return nullptr;
    }
    // Set once for whichever type was made. The default case has already returned, so notice is
    // not null here.
    notice->messageType = static_cast<std::uint32_t>(kind);
    return notice;
}

RVGroup readGroup(const cJSON* json) {
    RVGroup group;
    group.groupId = text(json, "groupId");
    group.name = text(json, "name");
    group.owner = text(json, "owner");
    group.createdTime = text(json, "createdate");
    group.declared = text(json, "declared");
    group.province = text(json, "province");
    group.city = text(json, "city");
    // The remark arrives as base64, unlike the other texts of a group.
    group.remark = decodedText(text(json, "remark"));
    group.memberCount = number(json, "numbers", 0);
    group.mode = static_cast<std::uint32_t>(number(json, "permission", 0));
    group.type = static_cast<std::uint32_t>(number(json, "type", 0));
    group.scope = static_cast<std::uint32_t>(number(json, "scope", 0));
    // For both flags 2 means off; a missing or any other value leaves them on.
    group.isNotice = number(json, "isNotice", 1) != 2;
    group.isPushAPNS = number(json, "apple", 1) != 2;
    return group;
}

RVGroupMember readMember(const cJSON* json) {
    RVGroupMember member;
    member.memberId = text(json, "member");
    member.display = text(json, "display");
    // The nickname fills in when the display name is missing or empty.
    if (member.display.empty()) member.display = text(json, "nickName");
    member.tel = text(json, "phone");
    member.mail = text(json, "mail");
    member.remark = text(json, "remark");
    // When missing, these three become 1, 3 and 1, also in a memberCard() whose text is not JSON.
    member.speakStatus = number(json, "speakState", 1);
    member.role = number(json, "role", 3);
    member.sex = number(json, "sex", 1);
    return member;
}

RVMultiVoiceMeetingRoom readRoom(const cJSON* json) {
    RVMultiVoiceMeetingRoom room;
    // Cut to 30 characters, so it may differ from the id the service knows; meetingRoomIds() gives
    // the uncut one.
    room.roomNo = replymodels::shortRoomNumber(text(json, "meetingid"));
    room.roomName = text(json, "name");
    room.creator = voipAccountFrom(text(json, "creator")).account;
    room.keywords = text(json, "keywords");
    room.square = number(json, "square", 0);
    room.joinNum = number(json, "joined", 0);
    // Here 2 means yes and a missing value no, the reverse of the group flags.
    // readInterphoneMember() reads online and mic in the same way.
    room.isValidate = number(json, "validate", 0) == 2;
    return room;
}

RVMultiVoiceMeetingMember readVoiceMember(const cJSON* json) {
    return {voipAccountFrom(text(json, "member")), number(json, "type", 0)};
}

RVInterphoneMeetingMember readInterphoneMember(const cJSON* json) {
    RVInterphoneMeetingMember member;
    member.number = voipAccountFrom(text(json, "member")).account;
    member.role = number(json, "type", 0);
    member.isOnline = number(json, "online", 0) == 2;
    member.isMic = number(json, "mic", 0) == 2;
    return member;
}

std::shared_ptr<RVMessageBody> bodyOf(std::uint32_t kind, const cJSON* json) {
    // Generic, so that it hands back the concrete body type it was given; the image case needs
    // that type to set the thumbnail path.
    auto file = [json](auto body) {
        body->remotePath = text(json, "msgFileUrl");
        body->displayName = text(json, "msgFileName");
        return body;
    };
    switch (static_cast<RVMessageBodyType>(kind)) {
    case RVMessageBodyType::Text: return std::make_shared<RVTextMessageBody>(text(json, "msgContent"));
    case RVMessageBodyType::Voice: return file(std::make_shared<RVVoiceMessageBody>());
    case RVMessageBodyType::Video: return file(std::make_shared<RVVideoMessageBody>());
    case RVMessageBodyType::Image: {
        auto image = file(std::make_shared<RVImageMessageBody>());
        // One file path is read from the message, so the thumbnail points at the full picture.
        image->thumbnailRemotePath = image->remotePath;
        return image;
    }
    case RVMessageBodyType::File: return file(std::make_shared<RVFileMessageBody>());
    }
    // Reached for a kind without a case; received() then gives a null message.
    return nullptr;
}

// The group notice a kind-9 message carries: the base64 JSON of its user data.
std::shared_ptr<RVGroupNoticeMessage> noticeOf(const cJSON* message) {
    // There are two layers of JSON: the msgDomain of the outer message decodes to a text that is
    // parsed on its own. Anything but an object in it, a failed decoding included, gives nothing.
    Json notice = parse(decodedText(text(message, "msgDomain")));
    if (!cJSON_IsObject(notice.get())) return nullptr;
    return readNotice(notice.get());
}

}  // namespace

RVVoIPAccount voipAccountFrom(const std::string& text) {
    // Cuts off a prefix of exactly six characters and a $: "123456$8001" gives "8001" and true.
    // With nothing after the $, as in "123456$", the text stays whole and goes on to the next
    // line.
    if (text.find('$') == 6 && text.size() > 7) return {text.substr(7), true};
    // Without such a prefix, 14 characters beginning with 8 give true. The length is compared
    // first, so front() is not called on an empty text.
    return {text, text.size() == 14 && text.front() == '8'};
}

namespace replymodels {

std::shared_ptr<RVMessage> message(const std::string& json, const std::string& account) {
    ReceivedModel model = received(json, account);
    // For kind 9 the model holds the notice alternative, so get_if() finds no message and the
    // result is null.
    auto* message = std::get_if<std::shared_ptr<RVMessage>>(&model);
    return message ? *message : nullptr;
}

ReceivedModel received(const std::string& json, const std::string& account) {
    Json root = parse(json);
    if (!root) return std::shared_ptr<RVMessage>();
    // A message without msgType counts as kind 1.
    const auto kind = static_cast<std::uint32_t>(number(root.get(), "msgType", 1));
    // This must come before bodyOf(), which has no body for a notice. The result holds the notice
    // alternative even when its pointer is null, so a caller can tell an unreadable notice from an
    // unreadable message.
    if (kind == kGroupNoticeKind) return noticeOf(root.get());
    auto body = bodyOf(kind, root.get());
    if (!body) return std::shared_ptr<RVMessage>();
    auto message = std::make_shared<RVMessage>();
    message->messageBody = body;
    message->messageId = text(root.get(), "msgId");
    message->from = text(root.get(), "msgSender");
    message->to = text(root.get(), "msgReceiver");
    message->timestamp = text(root.get(), "msgDateCreated");
    message->userData = decodedText(text(root.get(), "msgDomain"));
    message->version = unsignedNumber(root.get(), "version");
    message->messageState = RVMessage::kReceived;
    message->isGroup = message->to.starts_with('g');
    // A conversation is filed under the other side: for account 100, a message from 200 to 100 and
    // one from 100 to 200 both get 200. In a group it is the group's id, whoever sent the message.
    message->sessionId = message->isGroup || message->from == account ? message->to : message->from;
    return message;
}

// Exact for the keys listed in versionsQuoted(). A plain number under another key passes through a
// double, which holds integers exactly up to 2^53.
std::uint64_t version(const std::string& json, const char* key) {
    Json root = parse(json);
    return unsignedNumber(root.get(), key);
}

LoginVersions loginVersions(const std::string& json) {
    Json root = parse(json);
    LoginVersions versions;
    // The test for presence keeps a version that was not sent apart from one sent as 0.
    if (cJSON_GetObjectItemCaseSensitive(root.get(), "pversion")) {
        versions.personVersion = unsignedNumber(root.get(), "pversion");
    }
    if (cJSON_IsString(cJSON_GetObjectItemCaseSensitive(root.get(), "softVersion"))) {
        versions.clientVersion = text(root.get(), "softVersion");
    }
    versions.updateMode = number(root.get(), "updateMode", 0);
    return versions;
}

RVPersonInfo personInfo(const std::string& json) {
    Json root = parse(json);
    RVPersonInfo info;
    info.nickName = text(root.get(), "nickname");
    info.sex = number(root.get(), "sex", 0);
    info.birth = text(root.get(), "birth");
    info.sign = text(root.get(), "sign");
    info.version = static_cast<std::int64_t>(unsignedNumber(root.get(), "version"));
    return info;
}

std::vector<std::string> syncEntries(const std::string& json) {
    std::vector<std::string> entries;
    Json root = parse(json);
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root.get(), "messages");
    const cJSON* entry = nullptr;
    cJSON_ArrayForEach(entry, list) {
        // The tree was parsed with its versions quoted, so they are printed as strings and keep
        // all their digits. When received() parses an entry later, versionsQuoted() finds them
        // quoted and leaves them so.
        char* printed = cJSON_PrintUnformatted(entry);
        entries.emplace_back(printed);
        cJSON_free(printed);
    }
    return entries;
}

std::vector<RVGroup> groups(const std::string& json) { return eachOf<RVGroup>(json, "groups", readGroup); }

std::optional<RVGroup> groupDetail(const std::string& json) {
    Json root = parse(json);
    // Without this test a failed parse would look like a group with empty fields.
    if (!cJSON_IsObject(root.get())) return std::nullopt;
    return readGroup(root.get());
}

std::vector<RVGroupMember> groupMembers(const std::string& json) {
    return eachOf<RVGroupMember>(json, "members", readMember);
}

RVGroupMember memberCard(const std::string& json) {
    Json root = parse(json);
    return readMember(root.get());
}

std::vector<RVMultiVoiceMeetingRoom> meetingRooms(const std::string& json) {
    return eachOf<RVMultiVoiceMeetingRoom>(json, "meetings", readRoom);
}

std::vector<std::string> meetingRoomIds(const std::string& json) {
    // The item type has to be named, since it cannot be deduced from a lambda. Entries are skipped
    // by the same rule as in meetingRooms(), so one index means the same room in both lists.
    return eachOf<std::string>(json, "meetings", [](const cJSON* room) { return text(room, "meetingid"); });
}

std::vector<RVMultiVoiceMeetingMember> voiceMeetingMembers(const std::string& json) {
    return eachOf<RVMultiVoiceMeetingMember>(json, "members", readVoiceMember);
}

std::vector<RVInterphoneMeetingMember> interphoneMembers(const std::string& json) {
    return eachOf<RVInterphoneMeetingMember>(json, "members", readInterphoneMember);
}

RVDeskCommand deskCommand(std::uint32_t event, const std::string& json) {
    Json root = parse(json);
    RVDeskCommand command;
    // The event comes from the caller and is not looked up in the text.
    command.event = event;
    command.sender = text(root.get(), "msgSender");
    command.agentAccount = text(root.get(), "agentAccount");
    // The agent ids may be sent as numbers or as strings; a missing one becomes 0.
    command.agentId = static_cast<std::uint32_t>(unsignedNumber(root.get(), "agentId"));
    command.transAgentId = static_cast<std::uint32_t>(unsignedNumber(root.get(), "transAgentId"));
    command.content = text(root.get(), "msgContent");
    command.dateCreated = text(root.get(), "msgDateCreated");
    return command;
}

std::optional<RVInterphoneMeetingMsg> interphoneNotice(std::uint32_t kind, const std::string& json) {
    if (kind < 201 || kind > 206) return std::nullopt;
    Json root = parse(json);
    RVInterphoneMeetingMsg notice;
    notice.type = kind;
    notice.interphoneId = text(root.get(), "interphoneid");
    notice.dateCreated = text(root.get(), "datecreated");
    notice.fromVoip = voipAccountFrom(text(root.get(), "from")).account;
    const std::string who = text(root.get(), "who");
    auto accounts = [&who]() -> std::optional<std::vector<std::string>> {
        std::vector<std::string> list;
        for (const std::string& part : splitAccounts(who)) list.push_back(voipAccountFrom(part).account);
        // With no account in who the field stays unset instead of holding an empty list.
        if (list.empty()) return std::nullopt;
        return list;
    };
    // The kind decides which field who fills: a single account for 205 and 206, a list for 202 and
    // 203. For 201 and 204 it is not passed on.
    if (kind == 205 || kind == 206) notice.voip = voipAccountFrom(who).account;
    if (kind == 202) notice.joinArr = accounts();
    if (kind == 203) notice.exitArr = accounts();
    return notice;
}

std::optional<RVMultiVoiceMeetingMsg> voiceMeetingNotice(std::uint32_t kind, const std::string& json) {
    if (kind < 301 || kind > 306) return std::nullopt;
    Json root = parse(json);
    RVMultiVoiceMeetingMsg notice;
    notice.type = kind;
    notice.roomNo = shortRoomNumber(text(root.get(), "chatroomid"));
    const std::string who = text(root.get(), "who");
    auto accounts = [&who]() -> std::optional<std::vector<RVVoIPAccount>> {
        std::vector<RVVoIPAccount> list;
        // The whole result is kept here, with the flag that voipAccountFrom() found, where
        // interphoneNotice() keeps just the account text.
        for (const std::string& part : splitAccounts(who)) list.push_back(voipAccountFrom(part));
        if (list.empty()) return std::nullopt;
        return list;
    };
    if (kind == 301) notice.joinArr = accounts();
    if (kind == 302) notice.exitArr = accounts();
    if (kind == 304) notice.who = voipAccountFrom(who);
    // The refusing accounts are split but not converted, so a prefix such as "123456$" stays on
    // them. For 303 and 305 who is not passed on.
    if (kind == 306 && !who.empty()) notice.refuseArr = splitAccounts(who);
    return notice;
}

// A shorter number passes unchanged, because substr() stops at the end of the text.
std::string shortRoomNumber(const std::string& roomNo) { return roomNo.substr(0, 30); }

}  // namespace replymodels
