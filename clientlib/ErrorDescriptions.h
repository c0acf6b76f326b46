#pragma once
// The texts of the library's error codes, from the bundle's
// "ErrorDescription.plist" (a dictionary from the code as text to its
// description), read once.

#include <cstdint>
#include <map>
#include <string>

class ErrorDescriptions {
public:
    static const ErrorDescriptions& shared();
    // Empty for a code the list does not hold.
    std::string describe(std::int64_t code) const;

private:
    ErrorDescriptions();
    std::map<std::string, std::string> texts_;
};
