/*
 * Supplies the text of each HTTP method and fills a request with form data.
 */
#include "platform/net/HTTPRequest.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::string_view methodName(HTTPMethod method) {
    switch (method) {
    case HTTPMethod::GET: return "GET";
    case HTTPMethod::POST: return "POST";
    case HTTPMethod::PUT: return "PUT";
    case HTTPMethod::DELETE: return "DELETE";
    }
    return "GET";
}

void HTTPRequest::setFormBody(const QueryItems& items) {
    body = URLQuery::build(items);
    // Header names ignore case in HTTP, so "content-type" and "Content-Type" are both removed
    // before the one matching value is added.
    std::erase_if(headers, [](const auto& header) {
        std::string name = header.first;
        // tolower is undefined for negative char values, hence the unsigned cast.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name == "content-type";
    });
    headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
}

}  // namespace platform
