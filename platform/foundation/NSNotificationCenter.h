#pragma once
// The application's notification centre: observers by name, each with a
// token to remove it. A post calls the observers of its name on the posting
// thread, in the order they were added, outside any lock, so an observer may
// post, add or remove observers itself.
//
// During a post: an observer removed before its turn (by itself, by another
// observer or from another thread) is not called; observers added during the
// post wait for the next one. removeObserver() does not wait for a call that
// is already running on another thread.

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

using NotificationUserInfo = std::map<std::string, std::any>;

struct NSNotification {
    std::string name;
    std::any object;  // what the notification is about (a message, a call), or empty
    NotificationUserInfo userInfo;

    // The object when it holds a T, else nullptr.
    template <class T>
    const T* objectAs() const {
        return std::any_cast<T>(&object);
    }

    // The user-info value under the key when it holds a T, else nullptr.
    template <class T>
    const T* value(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

class NotificationObserverToken {
public:
    NotificationObserverToken() = default;
    bool isValid() const { return id_ != 0; }
    friend bool operator==(NotificationObserverToken, NotificationObserverToken) = default;

private:
    friend class NSNotificationCenter;
    explicit NotificationObserverToken(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

class NSNotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    NotificationObserverToken addObserverForName(const std::string& name, Block block);
    // The same on behalf of an owner (a screen), so that all of the owner's
    // observers can be removed at once. The owner is only compared, never used.
    NotificationObserverToken addObserver(const void* owner, const std::string& name, Block block);
    // Removing a token twice, or an empty token, does nothing.
    void removeObserver(NotificationObserverToken token);
    // Removes every observer added for the owner, for all names.
    void removeObserver(const void* owner);
    void postNotificationName(const std::string& name, std::any object = {}, NotificationUserInfo userInfo = {});

    // Observers of the name, for tests.
    std::size_t observerCount(const std::string& name) const;

private:
    NSNotificationCenter() = default;
    struct Observer {
        std::uint64_t id;
        const void* owner;
        std::string name;
        Block block;
        std::atomic<bool> removed{false};
    };

    std::shared_ptr<Observer> unregisterLocked(std::uint64_t id);

    mutable std::mutex mutex_;
    std::uint64_t nextId_ = 1;
    std::map<std::string, std::vector<std::shared_ptr<Observer>>> byName_;
    std::map<std::uint64_t, std::shared_ptr<Observer>> byId_;
};

}  // namespace platform
