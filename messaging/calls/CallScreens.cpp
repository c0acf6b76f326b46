/*
 * Registers the functions that build the two call screens, turning loosely typed navigation
 * arguments into typed parameters. A missing argument, or one of another type, becomes an empty
 * string or 0, so the screens are built in any case and get no error.
 */
#include "messaging/calls/CallScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/calls/VideoViewController.h"
#include "messaging/calls/VoipCallController.h"

namespace {

// The pointer stays null both for an absent key and for a value that is not text, so the two cases
// end alike.
std::string textOf(const ScreenArguments& arguments, const std::string& key) {
    auto it = arguments.find(key);
    const std::string* text = it == arguments.end() ? nullptr : it->second.string();
    return text ? *text : std::string();
}

std::int64_t numberOf(const ScreenArguments& arguments, const std::string& key) {
    auto it = arguments.find(key);
    const std::int64_t* number = it == arguments.end() ? nullptr : it->second.integer();
    return number ? *number : 0;
}

}  // namespace

void registerCallScreens(NavigationRegistry& registry) {
    registry.add("VoipCallController", [](const ScreenArguments& arguments) {
        return VoipCallController::initWithCallerName(textOf(arguments, "callerName"), textOf(arguments, "callerNo"),
                                                      textOf(arguments, "voipNo"), numberOf(arguments, "callType"));
    });
    // Without "callStatus" the number is 0, the value for an outgoing call.
    registry.add("VideoViewController", [](const ScreenArguments& arguments) {
        return VideoViewController::initWithCallerName(textOf(arguments, "callerName"), textOf(arguments, "voipNo"),
                                                       numberOf(arguments, "callStatus"));
    });
}
