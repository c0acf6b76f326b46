/*
 * Supplies the application's settings as functions that each work out their value at the first
 * call. Some values are fixed, some come from the settings store with a built-in fallback, and the
 * version code comes from the bundle. The texts are kept in static strings, so the returned
 * references stay valid, and a setting changed after its first use is not picked up until the next
 * launch.
 */
#include "app/core/BuildSettings.h"

#include "app/ui/util/ServicePhoneNumber.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Settings.h"

namespace {

constexpr const char* kApiPrefix = "/hollowmere/api";

std::string fromSettings(const char* key, const char* builtIn) {
    return platform::Settings::shared().string(key, builtIn);
}

}  // namespace

#define FIXED_SETTING(name, value)            \
    const std::string& name() {               \
        static const std::string text{value}; \
        return text;                          \
    }
// The function's name doubles as its settings key, so renaming one changes the key that is looked
// up.
#define FILE_SETTING(name, builtIn)                                   \
    const std::string& name() {                                       \
        static const std::string text = fromSettings(#name, builtIn); \
        return text;                                                  \
    }

FIXED_SETTING(VERSION_TYPE, "enterprise")
FIXED_SETTING(PLATFORM, "ios")

const std::string& VERSION_CODE() {
    static const std::string code = [] {
        auto version = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString");
        // A missing or non-text version leaves this null, and the version code becomes empty.
        const std::string* text = version ? version->string() : nullptr;
        return versionCodeFromShortVersion(text ? *text : std::string());
    }();
    return code;
}

const std::string& HOST_TEST() {
    static const std::string host = fromSettings("HOST_TEST", "test-api.hollowmere.example") + kApiPrefix;
    return host;
}

const std::string& HOST_RELEASE() {
    static const std::string host = fromSettings("HOST_RELEASE", "api.hollowmere.example") + kApiPrefix;
    return host;
}

// Engines take from this one switch the host, the scheme and whether a client certificate is
// attached.
bool IS_DEBUG() { return VELTRONA_IS_DEBUG; }

const std::string& NUTRITION_HOST() {
    // Tries its own key, then the HOST_RELEASE setting, then the built-in host. It reads the
    // setting and does not call HOST_RELEASE(), whose value already ends in the API prefix.
    static const std::string host = fromSettings(
        "NUTRITION_HOST", platform::Settings::shared().string("HOST_RELEASE", "api.hollowmere.example").c_str());
    return host;
}

FILE_SETTING(QR_IMAGE_HOST, "https://qr.messaging.example")

FILE_SETTING(TEST_ACCOUNT, "13800000000")
FILE_SETTING(TEST_MEMBER_PHONE, "13800000000")
FILE_SETTING(TEST_PASSWORD, "123")
FILE_SETTING(DEMO_ACCOUNT, "13800138000")
FILE_SETTING(DEMO_PASSWORD, "27935184")
FILE_SETTING(CUSTOMER_SERVICE_APP_KEY, "c344908bdf50a1e950b9d5e9")
FILE_SETTING(COMMUNITY_APP_KEY, "d7a8a16acf715425c1946fd8")
FILE_SETTING(IM_APP_KEY, "3fe174c061cfa4007d10cf2e3aacd667")
FILE_SETTING(IM_APP_TOKEN, "b05d7c2e913fa84e6d27c0f5e18b3a94")
FILE_SETTING(CLIENT_CERT_PASSWORD, "vqxj")
FILE_SETTING(DEFAULT_PASSWORD, "888")

const std::string& SERVICE_PHONE_NUMBER() {
    static const std::string number{servicePhoneNumber()};
    return number;
}

// Drops the dots and keeps everything else, so "2.4.1" becomes "241".
std::string versionCodeFromShortVersion(const std::string& shortVersion) {
    std::string code;
    for (char c : shortVersion)
        if (c != '.') code += c;
    return code;
}
