#pragma once
// The client library's error: a numeric code (200 is success) and a description.

#include <string>

struct RVError {
    int code = 200;
    std::string description;
};
