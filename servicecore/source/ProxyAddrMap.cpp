/*
 * Keeps the server addresses by key and picks one of a wanted kind: by rotation through entries
 * not yet tried, by preference, or at random. The selections copy host and port out, so a caller
 * holds no reference into the map. The tried flag is the state of the rotation: the composite
 * selection sets it, ProxyAddrMapSetSelect clears it, and ProxyAddrMapGetSelectStat tells whether
 * an untried entry is left. The lock covers one operation, so another thread may change the map
 * between two calls.
 */
#include "servicecore/source/ProxyAddrMap.h"

#include <ctime>
#include <random>

#include "servicecore/source/dravikinterface.h"

namespace {

// Stands both for an empty map and for a map without a matching entry; a caller cannot tell the
// two apart by the code.
constexpr int kNoEntry = 171034;

bool ofType(const _service_core_proxyAddr& entry, std::uint32_t type) {
    return type == kServerAnyKind || entry.type == type;
}

// The generator is seeded again at every draw, so two draws within one
// second give the same number for the same n.
int drawBySecond(int n) {
    // The remainder lies in 0 to n-1 and the added 1 moves it to 1 to n: an output of 10 with n =
    // 3 gives 10 % 3 + 1 = 2. n has to be above 0, which the selections ensure by drawing after
    // their check for an empty group.
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return static_cast<int>(generator() % static_cast<unsigned>(n)) + 1;
}

void take(ChosenServer& chosen, const _service_core_proxyAddr& entry) {
    chosen.host = entry.host;
    chosen.port = static_cast<int>(entry.port);
}

}  // namespace

ProxyAddrMap::ProxyAddrMap() : random_(drawBySecond) {}

void ProxyAddrMap::SetRandomNumber(RandomNumber random) {
    platform::MutexLock lock(lock_);
    // The function is called later with lock_ held, and its result is used as a position without a
    // check, so it has to stay within 1 to n.
    random_ = std::move(random);
}

int ProxyAddrMap::insert(const std::string& key, const _service_core_proxyAddr& entry) {
    platform::MutexLock lock(lock_);
    // The whole entry is overwritten, so inserting a known address again also replaces its tried
    // flag and priority with those passed in.
    map_[key] = entry;
    return 0;
}

int ProxyAddrMap::insert(const _service_core_proxyAddr& entry) {
    // No lock here: the overload called takes it.
    return insert(proxy_addr_key(entry.type, entry.host, entry.port), entry);
}

void ProxyAddrMap::clear() {
    platform::MutexLock lock(lock_);
    map_.clear();
}

ProxyAddrEntries ProxyAddrMap::entries() const {
    // The copy is made under the lock, so the caller can walk it while other threads change the
    // map.
    platform::MutexLock lock(lock_);
    return map_;
}

std::size_t ProxyAddrMap::size() const {
    platform::MutexLock lock(lock_);
    return map_.size();
}

std::size_t ProxyAddrMap::countOfType(std::uint32_t type) const {
    platform::MutexLock lock(lock_);
    std::size_t count = 0;
    for (const auto& [key, entry] : map_) count += ofType(entry, type) ? 1 : 0;
    return count;
}

int ProxyAddrMap::ProxyAddrMapGetSelectStat(std::uint32_t type, bool& allTried) const {
    platform::MutexLock lock(lock_);
    // Set before the early returns, so that a caller who ignores the result does not read a stale
    // true.
    allTried = false;
    if (map_.empty()) return kNoEntry;
    int count = 0;
    bool untried = false;
    for (const auto& [key, entry] : map_) {
        if (!ofType(entry, type)) continue;
        ++count;
        untried = untried || !entry.tried;
    }
    if (count == 0) {
        RV_TRACE("ProxyAddrMapGetSelectStat,typenum=%d,type=%u", count, type);
        return kNoEntry;
    }
    allTried = !untried;
    return 0;
}

int ProxyAddrMap::ProxyAddrMapSetSelect(std::uint32_t type) {
    platform::MutexLock lock(lock_);
    if (map_.empty()) return kNoEntry;
    for (auto& [key, entry] : map_) {
        // Starts the rotation of this kind anew. The result is 0 even when no entry is of the
        // kind.
        if (ofType(entry, type)) entry.tried = false;
    }
    return 0;
}

// With A of priority 2 and B and C of priority 0, none tried, the first call gives A, the next two
// give B and C in drawn order, and the fourth draws among the three. That goes on until
// ProxyAddrMapSetSelect clears the flags.
int ProxyAddrMap::ProxyAddrMapCompositeSelect(ChosenServer& chosen, std::uint32_t type) {
    platform::MutexLock lock(lock_);
    if (map_.empty()) {
        RV_TRACE("ProxyAddrMapCompositeSelect,m_ServiceCoreProxyAddrMap.size()<=0");
        return kNoEntry;
    }
    // Untried preferred entries first, then untried ordinary ones, then all.
    const std::function<bool(const _service_core_proxyAddr&)> groups[] = {
        [](const _service_core_proxyAddr& e) { return !e.tried && (e.priority == 1 || e.priority == 2); },
        [](const _service_core_proxyAddr& e) { return !e.tried && e.priority == 0; },
        [](const _service_core_proxyAddr&) { return true; },
    };
    for (int group = 0; group < 3; ++group) {
        std::vector<_service_core_proxyAddr*> members;
        for (auto& [key, entry] : map_) {
            // The pointers stay valid because the map cannot change while the lock is held.
            if (ofType(entry, type) && groups[group](entry)) members.push_back(&entry);
        }
        const int count = static_cast<int>(members.size());
        if (count == 0) {
            RV_TRACE("ProxyAddrMapCompositeSelect,typenum=%d,type=%u", count, type);
            continue;
        }
        const int r = random_(count);
        RV_TRACE("ProxyAddrMapCompositeSelect,randnum=%d,typenum=%d,type=%u", r, count, type);
        // The draw counts from 1, the vector from 0.
        _service_core_proxyAddr& entry = *members[static_cast<std::size_t>(r - 1)];
        // A draw from the last group leaves the flag as it is.
        if (group < 2) entry.tried = true;
        take(chosen, entry);
        return 0;
    }
    return kNoEntry;
}

int ProxyAddrMap::ProxyAddrMapPrioritySelect(ChosenServer& chosen, std::uint32_t type) const {
    platform::MutexLock lock(lock_);
    if (map_.empty()) {
        RV_TRACE("ProxyAddrMapPrioritySelect,m_ServiceCoreProxyAddrMap.size()<=0");
        return kNoEntry;
    }
    // The first match in key order wins. The tried flag is neither read nor set, so repeated calls
    // give the same entry while the map is unchanged.
    for (const auto& [key, entry] : map_) {
        if (ofType(entry, type) && entry.priority == 2) {
            take(chosen, entry);
            return 0;
        }
    }
    RV_TRACE("ProxyAddrMapPrioritySelect,not find,type=%u", type);
    return kNoEntry;
}

int ProxyAddrMap::ProxyAddrMapRandomSelect(ChosenServer& chosen, std::uint32_t type) const {
    platform::MutexLock lock(lock_);
    if (map_.empty()) {
        RV_TRACE("ProxyAddrMapRandomSelect,m_ServiceCoreProxyAddrMap.size()<=0");
        return kNoEntry;
    }
    std::vector<const _service_core_proxyAddr*> members;
    for (const auto& [key, entry] : map_) {
        if (ofType(entry, type)) members.push_back(&entry);
    }
    const int count = static_cast<int>(members.size());
    if (count == 0) {
        RV_TRACE("ProxyAddrMapRandomSelect,typenum=%d,type=%u", count, type);
        return kNoEntry;
    }
    const int r = random_(count);
    RV_TRACE("ProxyAddrMapRandomSelect,randnum=%d,typenum=%d,type=%u", r, count, type);
    take(chosen, *members[static_cast<std::size_t>(r - 1)]);
    return 0;
}

int ProxyAddrMap::ProxyAddrMapSetPriority(std::uint32_t type) {
    platform::MutexLock lock(lock_);
    if (map_.empty()) return kNoEntry;
    for (auto& [key, entry] : map_) {
        if (!ofType(entry, type)) continue;
        // Demotes 2 to 1 and keeps 1, so a formerly preferred entry still ranks before the
        // ordinary ones in the composite selection; other values become 0.
        entry.priority = entry.priority == 2 || entry.priority == 1 ? 1 : 0;
    }
    return 0;
}

int ProxyAddrMap::ProxyAddrMapEraseByVersion(std::uint32_t version) {
    platform::MutexLock lock(lock_);
    if (map_.empty()) return kNoEntry;
    // Goes by version alone, across the kinds, and returns 0 also when nothing matched.
    std::erase_if(map_, [version](const auto& item) { return item.second.version == version; });
    return 0;
}
