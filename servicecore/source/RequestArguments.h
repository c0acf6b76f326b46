#pragma once
// The checks request builders make of the caller's arguments.

#include <optional>
#include <string>
#include <vector>

// A text that is present and not empty.
inline bool present(const char* text) { return text && *text; }

// The entries of a caller's member array, which ends with a null pointer.
// A count of 0 or below, or one that reaches past that end, is refused
// (nothing); nothing past the count or the end is read.
std::optional<std::vector<std::string>> member_list(const char* const* members, int count);
