#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

namespace platform {

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return center;
}

NotificationObserverToken NSNotificationCenter::addObserverForName(const std::string& name, Block block) {
    std::lock_guard lock(mutex_);
    auto observer = std::make_shared<Observer>();
    observer->id = nextId_++;
    observer->name = name;
    observer->block = std::move(block);
    byName_[name].push_back(observer);
    byId_.emplace(observer->id, observer);
    return NotificationObserverToken(observer->id);
}

void NSNotificationCenter::removeObserver(NotificationObserverToken token) {
    std::shared_ptr<Observer> observer;
    {
        std::lock_guard lock(mutex_);
        auto it = byId_.find(token.id_);
        if (it == byId_.end()) return;
        observer = std::move(it->second);
        byId_.erase(it);
        observer->removed = true;
        auto& list = byName_[observer->name];
        list.erase(std::find(list.begin(), list.end(), observer));
        if (list.empty()) byName_.erase(observer->name);
    }
    // The block (and what it captured) is released here, outside the lock,
    // unless a post running now still holds it.
}

void NSNotificationCenter::postNotificationName(const std::string& name, NotificationUserInfo userInfo) {
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        auto it = byName_.find(name);
        if (it == byName_.end()) return;
        observers = it->second;
    }
    const NSNotification notification{name, std::move(userInfo)};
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
