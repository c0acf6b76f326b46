#pragma once
// The envelope of a REST reply: whether the call succeeded, its numeric error
// code, the server's message and the id that create requests return. Made by
// ResponseParser::parsePublicResponseParams for the engines whose requests
// answer with the envelope alone; every field is none until it is parsed.

#include <cstdint>
#include <optional>
#include <string>

struct PublicResponseParams {
    std::optional<std::string> msg;
    std::optional<bool> success;
    std::optional<int64_t> error;
    std::optional<std::string> id;

    bool operator==(const PublicResponseParams&) const = default;
};
