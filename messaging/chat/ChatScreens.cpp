/*
 * Makes conversation screens for the navigation registry from a dictionary of arguments.
 * makeChat() tries the arguments in a fixed order, and the first usable one selects the
 * ChatViewController initialiser.
 */
#include "messaging/chat/ChatScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/chat/ChatViewController.h"
#include "platform/foundation/Log.h"

namespace {

// Null both for a missing key and for a value of another type, so a "member" given as text falls
// through to the next choice. The pointer refers into the arguments and must not outlive them.
const platform::PlistValue::Dictionary* dictionaryOf(const ScreenArguments& arguments, const std::string& key) {
    auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : it->second.dictionary();
}

const std::string* textOf(const ScreenArguments& arguments, const std::string& key) {
    auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : it->second.string();
}

// The arguments name the initialiser: "member" (a member dictionary),
// "sessionId", "article" (with "patientType" or not), "reminder", or
// "patientType" alone. Without any of them there is no screen.
std::shared_ptr<platform::UIViewController> makeChat(const ScreenArguments& arguments) {
    // The order decides when several are given: a member wins over a session id, for instance.
    if (auto member = dictionaryOf(arguments, "member")) return ChatViewController::initWithData(*member);
    if (auto session = textOf(arguments, "sessionId")) return ChatViewController::initWithSessionId(*session);
    // Read before the article because it serves twice: as the article's optional tag, and alone as
    // the last resort.
    auto patientType = textOf(arguments, "patientType");
    if (auto article = dictionaryOf(arguments, "article"))
        return ChatViewController::initWithHJData(
            *article, patientType ? std::optional<std::string>(*patientType) : std::nullopt);
    if (auto reminder = dictionaryOf(arguments, "reminder")) return ChatViewController::initReMindMsg(*reminder);
    if (patientType) return ChatViewController::initPatientType(*patientType);
    platform::Log::error("ChatViewController: no member, session, article, reminder or member tag to open");
    return nullptr;
}

}  // namespace

void registerChatScreens(NavigationRegistry& registry) { registry.add("ChatViewController", makeChat); }
