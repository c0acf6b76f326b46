#pragma once
// The application's fixed configuration, each value made once at its first
// use (thread-safe) and unchanged afterwards. Hosts, keys and built-in
// passwords come from the settings file (platform::Settings, under the same
// names), each defaulting to the value the application ships with; the rest
// are fixed by the build.

#include <string>

// How the application names itself to the server.
const std::string& VERSION_TYPE();
// The bundle's short version without its dots ("2.1.0" gives "210").
const std::string& VERSION_CODE();
const std::string& PLATFORM();

// Server bases: the host (setting "HOST_TEST" / "HOST_RELEASE") followed by
// the path prefix "/hollowmere/api".
const std::string& HOST_TEST();
const std::string& HOST_RELEASE();
// The host of the web pages the application opens over plain HTTP (the
// member's nutrition page), setting "NUTRITION_HOST"; by default the host of
// the setting HOST_RELEASE, whatever IS_DEBUG says.
const std::string& NUTRITION_HOST();
// The scheme and host of the messaging platform's show-QR-code endpoint
// (setting "QR_IMAGE_HOST").
const std::string& QR_IMAGE_HOST();
// Plain requests to the test host and the test data on the sign-in screens:
// the build option VELTRONA_IS_DEBUG (off by default), never a setting.
bool IS_DEBUG();

const std::string& TEST_ACCOUNT();
const std::string& TEST_MEMBER_PHONE();
const std::string& TEST_PASSWORD();
const std::string& DEMO_ACCOUNT();
const std::string& DEMO_PASSWORD();
const std::string& CUSTOMER_SERVICE_APP_KEY();
const std::string& COMMUNITY_APP_KEY();
const std::string& IM_APP_KEY();
const std::string& IM_APP_TOKEN();
const std::string& CLIENT_CERT_PASSWORD();
const std::string& SERVICE_PHONE_NUMBER();
const std::string& DEFAULT_PASSWORD();

// The short version string without its dots, as VERSION_CODE forms it.
std::string versionCodeFromShortVersion(const std::string& shortVersion);
