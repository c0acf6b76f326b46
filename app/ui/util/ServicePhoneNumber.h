#pragma once
// The customer-service phone number that the personal-information note shows.

#include <string_view>

std::string_view servicePhoneNumber();
