/*
 * Cuts the last part out of a path and takes leading pieces off a delimited string, both counting
 * bytes rather than characters.
 */
#include "tcp/exosip/source/os_text.h"

void os_basename_copy(std::string& destination, std::string_view path, std::size_t n) {
    const std::size_t slash = path.rfind('/');
    destination.assign(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (destination.size() > n) destination.resize(n);
}

std::string StringSplitFirst(std::string& text, std::string_view delimiters, int& notFound) {
    const std::size_t at = text.find_first_of(delimiters);
    if (at == std::string::npos) {
        notFound = 1;
        return {};
    }
    notFound = 0;
    std::string first = text.substr(0, at);
    // With ";" as delimiter, "a;b;c" returns "a" and leaves "b;c", while ";b" returns an empty
    // piece with notFound 0.
    text.erase(0, at + 1);
    return first;
}
