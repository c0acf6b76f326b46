#include "tools/sandbox/SandboxRoutes.h"

#include <stdexcept>

namespace sandbox {

namespace {

std::map<std::string, RouteAdder>& adders() {
    static std::map<std::string, RouteAdder> registered;
    return registered;
}

std::string escapeHtml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

void SandboxRoutes::add(const std::string& method, const std::string& path, Handler handler) {
    if (!handlers_.emplace(std::make_pair(method, path), std::move(handler)).second) {
        throw std::logic_error("sandbox: two routes for " + method + " " + path);
    }
}

const SandboxRoutes::Handler* SandboxRoutes::find(const std::string& method, const std::string& path) const {
    auto it = handlers_.find({method, path});
    return it == handlers_.end() ? nullptr : &it->second;
}

OutsideReply webPage(int status, const std::string& title, const std::string& body) {
    return {status, "text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
                "</title></head><body><h1>" + escapeHtml(title) + "</h1><p>" + escapeHtml(body) + "</p></body></html>"};
}

void SandboxRoutes::addOutside(const std::string& path, OutsideHandler handler) {
    if (!outsideHandlers_.emplace(path, std::move(handler)).second) {
        throw std::logic_error("sandbox: two outside routes for " + path);
    }
}

const SandboxRoutes::OutsideHandler* SandboxRoutes::findOutside(const std::string& path) const {
    auto it = outsideHandlers_.find(path);
    return it == outsideHandlers_.end() ? nullptr : &it->second;
}

RouteRegistration::RouteRegistration(const std::string& feature, RouteAdder add) {
    if (!adders().emplace(feature, add).second) {
        throw std::logic_error("sandbox: the routes of " + feature + " are registered twice");
    }
}

SandboxRoutes registeredRoutes() {
    SandboxRoutes routes;
    for (const auto& [feature, add] : adders()) add(routes);
    return routes;
}

}  // namespace sandbox
