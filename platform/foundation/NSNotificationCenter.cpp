/*
 * Delivers notifications to the blocks registered under their name. Each observer is shared by two
 * maps that change together under mutex_: byName_ keeps the calling order, byId_ serves removal. A
 * post copies the list of its name under the lock and calls the blocks after releasing it.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

namespace platform {

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return center;
}

NotificationObserverToken NSNotificationCenter::addObserverForName(const std::string& name, Block block) {
    return addObserver(nullptr, name, std::move(block));
}

NotificationObserverToken NSNotificationCenter::addObserver(const void* owner, const std::string& name, Block block) {
    std::lock_guard lock(mutex_);
    auto observer = std::make_shared<Observer>();
    observer->id = nextId_++;
    observer->owner = owner;
    observer->name = name;
    observer->block = std::move(block);
    byName_[name].push_back(observer);
    byId_.emplace(observer->id, observer);
    return NotificationObserverToken(observer->id);
}

// The caller holds mutex_ and keeps the returned observer until it has unlocked, so that captured
// objects are not destroyed under the lock.
std::shared_ptr<NSNotificationCenter::Observer> NSNotificationCenter::unregisterLocked(std::uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return nullptr;
    std::shared_ptr<Observer> observer = std::move(it->second);
    byId_.erase(it);
    // A running post works on its own copy of the list, so only this flag tells it to skip the
    // observer.
    observer->removed = true;
    auto& list = byName_[observer->name];
    list.erase(std::find(list.begin(), list.end(), observer));
    if (list.empty()) byName_.erase(observer->name);
    return observer;
}

// The removed blocks (and what they captured) are released after the lock,
// unless a post running now still holds them.
void NSNotificationCenter::removeObserver(NotificationObserverToken token) {
    std::shared_ptr<Observer> removed;
    std::lock_guard lock(mutex_);
    removed = unregisterLocked(token.id_);
}

void NSNotificationCenter::removeObserver(const void* owner) {
    // addObserverForName() stores a null owner, so going on with null would remove all of those
    // observers.
    if (!owner) return;
    std::vector<std::shared_ptr<Observer>> removed;
    std::lock_guard lock(mutex_);
    // The ids are collected first because unregisterLocked() erases from byId_, which would break
    // the loop over it.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, observer] : byId_) {
        if (observer->owner == owner) ids.push_back(id);
    }
    for (auto id : ids) removed.push_back(unregisterLocked(id));
}

void NSNotificationCenter::postNotificationName(const std::string& name, std::any object,
                                                NotificationUserInfo userInfo) {
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        auto it = byName_.find(name);
        if (it == byName_.end()) return;
        observers = it->second;
    }
    const NSNotification notification{name, std::move(object), std::move(userInfo)};
    for (const auto& observer : observers) {
        if (!observer->removed) observer->block(notification);
    }
}

std::size_t NSNotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second.size();
}

}  // namespace platform
