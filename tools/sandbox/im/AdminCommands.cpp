/*
 * Turns a list of words into one action on the Hub and a one-line answer. runAdminCommand picks a
 * function by the first word; that function checks its own words, acts through the hub's accounts,
 * calls, relay or push, and reports success or a refusal. Orders and call frames share the
 * NAME=VALUE parsing, whose number errors travel as std::invalid_argument and are caught by order
 * and callFrame. Messages and notices are stored through Hub::deliver, whereas orders and call
 * frames are pushed to an account that must be signed in.
 */
#include "tools/sandbox/im/AdminCommands.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "CallEventData.pb.h"
#include "IpSpeedTest.pb.h"
#include "IpTransfer.pb.h"
#include "IpUpdate.pb.h"
#include "LogUpload.pb.h"
#include "UserAuthResp.pb.h"
#include "platform/foundation/Base64.h"
#include "servicecore/source/RVprotobuf/MessageDelivery.h"
#include "tools/sandbox/im/ImLog.h"

namespace sandbox::im {

namespace {

// The type codes that go to Hub::push with an order; buildOrder returns the one that matches the
// message it built.
constexpr std::uint32_t kTransferOrder = 3;
constexpr std::uint32_t kSpeedTestOrder = 5;
constexpr std::uint32_t kAuthStateOrder = 6;
constexpr std::uint32_t kTraceOrder = 7;
constexpr std::uint32_t kAddressFileOrder = 8;
constexpr std::uint32_t kCallFrame = 127;

AdminAnswer refused(const std::string& why) { return {false, why}; }

// The NAME=VALUE words of an order; the repeated names (server) keep every value.
using Fields = std::multimap<std::string, std::string>;

// Reads the words from index first on. Each is split at its first equals sign, so "text=a=b" gives
// the name text and the value "a=b", and "text=" gives an empty value. One word without a name or
// without the sign, such as "=x" or "x", fails the whole list.
std::optional<Fields> fieldsOf(const std::vector<std::string>& words, std::size_t first) {
    Fields fields;
    for (std::size_t i = first; i < words.size(); ++i) {
        auto equals = words[i].find('=');
        if (equals == std::string::npos || equals == 0) return std::nullopt;
        fields.emplace(words[i].substr(0, equals), words[i].substr(equals + 1));
    }
    return fields;
}

// For names that are given once. With a repeated name, multimap::find does not promise which of
// the values it returns, so server is read with equal_range instead.
std::optional<std::string> text(const Fields& fields, const std::string& name) {
    auto it = fields.find(name);
    return it == fields.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// A number field: nothing when absent; throws std::invalid_argument when not a number.
std::optional<std::uint32_t> number(const Fields& fields, const std::string& name) {
    std::optional<std::string> value = text(fields, name);
    if (!value) return std::nullopt;
    // Ten digits are as many as the largest value, 4294967295, has. The digits-only test is needed
    // because stoul would also take a sign or leading blanks and would stop quietly at a trailing
    // letter. A value like 4294967296 passes here and is turned down by the range check.
    if (value->empty() || value->size() > 10 || value->find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument(name + " is not a number");
    }
    unsigned long parsed = std::stoul(*value);
    if (parsed > 0xFFFFFFFFul) throw std::invalid_argument(name + " is too large");
    return static_cast<std::uint32_t>(parsed);
}

// Stores a text from one known account to another, whether or not the receiver is signed in. The
// text must be a single word of the list, so a sentence has to arrive unsplit.
AdminAnswer message(Hub& hub, const std::vector<std::string>& words) {
    if (words.size() != 4) return refused("usage: message FROM TO TEXT");
    std::optional<Account> from = hub.accounts.find(words[1]);
    std::optional<Account> to = hub.accounts.find(words[2]);
    if (!from || !to) return refused("unknown account");
    StoredMessage text;
    text.account = to->name;
    text.msgId = hub.newMessageId();
    text.sender = from->name;
    text.receiver = to->name;
    text.content = words[3];
    text.dateCreated = hub.dateNow();
    // An account without a nickname is shown under its account name.
    text.senderNickname = hub.accounts.profile(from->name).nickname.value_or(from->name);
    // This only chooses the wording of the answer; the delivery does not depend on it.
    const bool online = hub.signedIn(to->name) != nullptr;
    const std::uint64_t version = hub.deliver(std::move(text));
    // A version of 0 means that nothing was stored, so it cannot be reported as a version.
    if (version == 0) return refused("not stored: the backlog of " + words[2] + " is full");
    return {true, "stored as version " + std::to_string(version) + (online ? ", pushed" : ", not signed in")};
}

// Stores a command message whose payload is the caller's JSON. The sender comes from the JSON's
// own "sender", or is "admin" when there is none.
AdminAnswer notice(Hub& hub, const std::vector<std::string>& words) {
    if (words.size() != 3) return refused("usage: notice TO JSON");
    if (!hub.accounts.find(words[1])) return refused("unknown account");
    nlohmann::json details = nlohmann::json::parse(words[2], nullptr, false);
    if (!details.is_object() || !details.contains("messageType") || !details.contains("groupId")) {
        return refused("the notice is a JSON object with messageType and groupId");
    }
    StoredMessage notice;
    notice.account = words[1];
    notice.msgId = hub.newMessageId();
    notice.kind = wire::kCommandMessage;
    notice.sender = details.value("sender", std::string("admin"));
    // The check above asks for a groupId but not for its type. One that is no string, such as 12,
    // leaves the receiver empty, while the JSON itself still carries it.
    notice.receiver = details["groupId"].is_string() ? details["groupId"].get<std::string>() : std::string();
    // The whole object is encoded, so keys beyond the two required ones reach the receiver too.
    notice.userData = platform::base64Encode(details.dump());
    notice.dateCreated = hub.dateNow();
    const std::uint64_t version = hub.deliver(std::move(notice));
    if (version == 0) return refused("not stored: the backlog of " + words[1] + " is full");
    return {true, "stored as version " + std::to_string(version)};
}

// Builds the order of the kind from its fields: the type code, or nothing
// for an unknown kind.
std::optional<std::uint32_t> buildOrder(const std::string& kind, const Fields& fields,
                                        std::unique_ptr<google::protobuf::MessageLite>& order) {
    // Both kinds use the same message and type code and differ in the state alone: 1 for kickoff,
    // 3 for reconnect. The optional text is read for either.
    if (kind == "kickoff" || kind == "reconnect") {
        auto state = std::make_unique<UserAuthRespInner>();
        state->set_authstate(kind == "kickoff" ? 1 : 3);
        if (auto why = text(fields, "text")) state->set_kickofftext(*why);
        order = std::move(state);
        return kAuthStateOrder;
    }
    if (kind == "trace") {
        auto trace = std::make_unique<LogUploadInner>();
        // A trace order without enable= switches the log on. The other fields are set only when
        // given, so an omitted one keeps the message's default.
        trace->set_enablelog(number(fields, "enable").value_or(1));
        if (auto level = number(fields, "level")) trace->set_level(*level);
        if (auto policy = number(fields, "policy")) trace->set_policy(*policy);
        if (auto timeout = number(fields, "timeout")) trace->set_timeout(*timeout);
        order = std::move(trace);
        return kTraceOrder;
    }
    if (kind == "transfer") {
        auto transfer = std::make_unique<IpTransferInner>();
        auto ip = text(fields, "ip");
        auto port = number(fields, "port");
        // Thrown, not returned as nullopt, because nullopt tells order that the kind is unknown.
        // The exception's text becomes the refusal.
        if (!ip || !port) throw std::invalid_argument("transfer needs ip= and port=");
        transfer->set_ipaddr(*ip);
        transfer->set_ipport(*port);
        if (auto policy = number(fields, "policy")) transfer->set_policy(*policy);
        if (auto type = number(fields, "type")) transfer->set_type(*type);
        order = std::move(transfer);
        return kTransferOrder;
    }
    if (kind == "speedtest") {
        auto test = std::make_unique<IpSpeedTestInner>();
        test->set_policytype(number(fields, "policytype").value_or(1));
        if (auto count = number(fields, "count")) test->set_count(*count);
        if (auto interval = number(fields, "interval")) test->set_interval(*interval);
        if (auto timeout = number(fields, "timeout")) test->set_timeout(*timeout);
        if (auto upload = number(fields, "uploadpolicy")) test->set_uploadpolicy(*upload);
        if (auto host = text(fields, "remotehost")) test->set_remotehost(*host);
        // Equal keys keep their insertion order in a multimap, so the servers go out in the order
        // they were typed.
        auto [first, last] = fields.equal_range("server");
        for (auto it = first; it != last; ++it) {
            // The last colon separates the port, so an address may contain colons itself: "a:b:80"
            // gives "a:b" and 80.
            auto colon = it->second.rfind(':');
            if (colon == std::string::npos) throw std::invalid_argument("server= is IP:PORT");
            IpSpeedTestInner::ServerAddr* server = test->add_serveraddr();
            server->set_ip(it->second.substr(0, colon));
            // A one-entry Fields lets the port pass through number's checks. The entry is always
            // there, so the result is never empty; "host:" throws "port is not a number".
            server->set_port(*number(Fields{{"port", it->second.substr(colon + 1)}}, "port"));
        }
        order = std::move(test);
        return kSpeedTestOrder;
    }
    if (kind == "address-file") {
        auto update = std::make_unique<IpUpdateInner>();
        auto version = number(fields, "version");
        auto url = text(fields, "url");
        if (!version || !url) throw std::invalid_argument("address-file needs version= and url=");
        update->set_version(*version);
        update->set_url(*url);
        if (auto policy = number(fields, "policy")) update->set_policy(*policy);
        order = std::move(update);
        return kAddressFileOrder;
    }
    return std::nullopt;
}

// Parses the fields, builds the message and pushes it. A field that the kind does not read is
// ignored without a word.
AdminAnswer order(Hub& hub, const std::vector<std::string>& words) {
    if (words.size() < 3) return refused("usage: order TO KIND [NAME=VALUE...]");
    const std::string& to = words[1];
    const std::string& kind = words[2];
    std::optional<Fields> fields = fieldsOf(words, 3);
    if (!fields) return refused("order fields are NAME=VALUE");
    std::unique_ptr<google::protobuf::MessageLite> built;
    std::optional<std::uint32_t> type;
    try {
        type = buildOrder(kind, *fields, built);
    } catch (const std::invalid_argument& error) {
        return refused(error.what());
    }
    if (!type) return refused("unknown order " + kind);
    // built can be dereferenced because each branch of buildOrder that returns a code has filled
    // it first.
    if (!hub.push(to, *type, *built, false)) return refused(to + " is not signed in");
    imLog("order " + kind + " (type " + std::to_string(*type) + ") to " + to);
    return {true, "sent"};
}

// Takes three words, or four when the last is exactly "video"; any other fourth word gets the
// usage text.
AdminAnswer call(Hub& hub, const std::vector<std::string>& words) {
    const bool video = words.size() == 4 && words[3] == "video";
    if (words.size() != 3 && !video) return refused("usage: call MEMBER TO [video]");
    std::string why;
    // callFromMember fills why whenever it returns nothing, so the refusal has a text.
    std::optional<std::string> callId = hub.calls.callFromMember(hub, words[1], words[2], why, video);
    if (!callId) return refused(why);
    return {true, "calling as " + *callId};
}

// Pushes a hand-made frame straight to the account. The call table in hub.calls is neither asked
// nor changed, so the call id need not belong to a routed call, and a BYE sent this way does not
// end one there.
AdminAnswer callFrame(Hub& hub, const std::vector<std::string>& words) {
    if (words.size() < 3) return refused("usage: call-frame TO callevent=N callid=ID [NAME=VALUE...]");
    std::optional<Fields> fields = fieldsOf(words, 2);
    if (!fields) return refused("call frame fields are NAME=VALUE");
    CallEventDataInner frame;
    try {
        auto callevent = number(*fields, "callevent");
        auto callId = text(*fields, "callid");
        if (!callevent || !callId) return refused("a call frame needs callevent= and callid=");
        frame.set_callevent(*callevent);
        frame.set_callid(*callId);
        if (auto type = number(*fields, "calltype")) frame.set_calltype(*type);
        // Each text field is a name paired with its setter, so a further one needs only another
        // pair. The spelled-out pointer type selects the const std::string& form of the generated
        // setters.
        for (const auto& [name, setter] :
             std::initializer_list<std::pair<const char*, void (CallEventDataInner::*)(const std::string&)>>{
                 {"caller", &CallEventDataInner::set_caller},
                 {"called", &CallEventDataInner::set_called},
                 {"cause", &CallEventDataInner::set_cause},
                 {"dtmf", &CallEventDataInner::set_dtmf},
                 {"userdata", &CallEventDataInner::set_userdata}}) {
            if (auto value = text(*fields, name)) (frame.*setter)(*value);
        }
    } catch (const std::invalid_argument& error) {
        return refused(error.what());
    }
    if (!hub.push(words[1], kCallFrame, frame, false)) return refused(words[1] + " is not signed in");
    imLog("call frame " + std::to_string(frame.callevent()) + " of " + frame.callid() + " to " + words[1]);
    return {true, "sent"};
}

// Replaces the media settings of one call or of the calls to come. "impair ID" without settings
// hands parse an empty list; the size check keeps begin() + 2 within the words.
AdminAnswer impair(Hub& hub, const std::vector<std::string>& words) {
    if (words.size() < 2) return refused("usage: impair CALLID|new [loss=% delay=MS jitter=MS reorder=%]");
    const std::optional<Impairment> impairment =
        Impairment::parse(std::vector<std::string>(words.begin() + 2, words.end()));
    if (!impairment) return refused("impairments are loss=0..100 delay=0..10000 jitter=0..10000 reorder=0..100");
    // "new" is a reserved word here; anything else is handed to the relay as a call id, without
    // asking hub.calls whether it exists.
    if (words[1] == "new") {
        hub.relay.impairNewCalls(*impairment);
    } else {
        hub.relay.impair(words[1], *impairment);
    }
    imLog("media of " + (words[1] == "new" ? std::string("new calls") : words[1]) + ": " + impairment->describe());
    return {true, impairment->describe()};
}

// The packet numbers come from one copy of the relay's counters; the ports in use are asked
// separately.
AdminAnswer relay(Hub& hub) {
    const MediaRelay::Counts relayed = hub.relay.counts();
    return {true, std::to_string(hub.relay.portsInUse()) + " ports in use, " + std::to_string(relayed.forwarded) +
                      " passed on, " + std::to_string(relayed.dropped) + " dropped, " + std::to_string(relayed.lost) +
                      " lost, " + std::to_string(relayed.delayed) + " delayed, " + std::to_string(relayed.reordered) +
                      " reordered, " + std::to_string(relayed.toneSent) + " tone packets sent, " +
                      std::to_string(relayed.toneHeard) + " heard by members"};
}

AdminAnswer status(Hub& hub) {
    return {true, std::to_string(hub.connections().size()) + " connections, " + std::to_string(hub.signedInCount()) +
                      " accounts signed in"};
}

}  // namespace

// The function called gets the whole list, command included, so its arguments start at words[1]
// and its size checks count the command.
AdminAnswer runAdminCommand(Hub& hub, const std::vector<std::string>& words) {
    if (words.empty()) return refused("no command");
    const std::string& command = words[0];
    if (command == "message") return message(hub, words);
    if (command == "notice") return notice(hub, words);
    if (command == "order") return order(hub, words);
    if (command == "call") return call(hub, words);
    if (command == "call-frame") return callFrame(hub, words);
    if (command == "impair") return impair(hub, words);
    // relay and status take no arguments. With an extra word they match nothing and end as an
    // unknown command.
    if (command == "relay" && words.size() == 1) return relay(hub);
    if (command == "status" && words.size() == 1) return status(hub);
    return refused("unknown command " + command);
}

}  // namespace sandbox::im
