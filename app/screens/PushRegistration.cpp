/*
 * Answers a registration through the main loop with one token, built on first use, and formats a
 * token as grouped hex.
 */
#include "app/screens/PushRegistration.h"

#include "platform/foundation/MainLoop.h"

namespace PushRegistration {

const DeviceToken& standInDeviceToken() {
    static const DeviceToken token = [] {
        DeviceToken bytes;
        // i * 7 reaches 217 at most, so it fits a byte; the token starts a5, a2, ab.
        for (std::uint8_t i = 0; i < 32; ++i) bytes.push_back(static_cast<std::uint8_t>(0xa5 ^ (i * 7)));
        return bytes;
    }();
    return token;
}

void registerForRemoteNotifications(std::function<void(const DeviceToken&)> didRegister) {
    platform::MainLoop::shared().post([didRegister = std::move(didRegister)] { didRegister(standInDeviceToken()); });
}

std::string description(const DeviceToken& token) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "<";
    for (std::size_t i = 0; i < token.size(); ++i) {
        // A blank goes before bytes 4, 8 and so on, never first; an empty token gives "<>".
        if (i > 0 && i % 4 == 0) text += ' ';
        text += digits[token[i] >> 4];
        text += digits[token[i] & 0xf];
    }
    return text + ">";
}

}  // namespace PushRegistration
