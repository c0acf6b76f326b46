/*
 * Maps screen keys to maker functions and runs the matching maker on every request, without
 * keeping the screens it returns. Makers have to be added before the first make call for their
 * key, which otherwise logs an error and returns null.
 */
#include "app/screens/NavigationRegistry.h"

#include "platform/foundation/Log.h"

#include <stdexcept>

NavigationRegistry& NavigationRegistry::shared() {
    static NavigationRegistry registry;
    return registry;
}

void NavigationRegistry::add(std::string_view key, Maker maker) {
    // emplace leaves an existing entry untouched, so the first maker is still registered after the
    // throw.
    if (!makers_.emplace(std::string(key), std::move(maker)).second)
        throw std::logic_error("two screens registered under " + std::string(key));
}

void NavigationRegistry::replace(std::string_view key, Maker maker) {
    makers_.insert_or_assign(std::string(key), std::move(maker));
}

// The map's transparent comparison finds a string_view without building a std::string.
bool NavigationRegistry::contains(std::string_view key) const { return makers_.find(key) != makers_.end(); }

std::shared_ptr<platform::UIViewController> NavigationRegistry::make(std::string_view key,
                                                                     const ScreenArguments& arguments) const {
    auto maker = makers_.find(key);
    if (maker == makers_.end()) {
        platform::Log::error("no screen is registered under " + std::string(key));
        return nullptr;
    }
    // A null returned by the maker is passed on, so openers must check the result even for
    // registered keys.
    return maker->second(arguments);
}

void NavigationRegistry::clear() {
    makers_.clear();
    imDelegate_.reset();
}
