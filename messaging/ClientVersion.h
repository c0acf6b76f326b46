#pragma once
// Client versions as the service announces them: numbers separated by dots,
// each number possibly followed by letters ("3.0.5r"). One version is newer
// than another when its first differing part has the greater number or, at
// the same number, the letters that sort later; a missing part counts as 0
// without letters, so "3.1" is newer than "3.0.5r" and "3.0.5r.1" too. Text
// that is not such a version (empty, "abc", "3..1", "3.1 beta") is never newer.

#include <string_view>

bool isNewerClientVersion(std::string_view announced, std::string_view current);
