#pragma once
// Text helpers of the service core, its transport and its call layer.

#include <cstddef>
#include <string>
#include <string_view>

// At most n bytes of the part of the path after its last "/" (the whole path
// when it has none), into destination.
void os_basename_copy(std::string& destination, std::string_view path, std::size_t n);

// The part of text before its first character that is one of delimiters;
// text becomes what follows that character and notFound 0. When no character
// of text is a delimiter the result is empty, text stays as it was and
// notFound is 1.
std::string StringSplitFirst(std::string& text, std::string_view delimiters, int& notFound);
