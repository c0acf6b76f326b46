/*
 * Keeps the flags in one table beside the messages, shared by the whole process. Getters go
 * through find(), which adds nothing; setters go through entry(), which creates or renews a
 * record. Both assert the main thread, which is why the table has no lock.
 */
#include "messaging/chat/ChatMessageFlags.h"

#include "platform/foundation/ThreadCheck.h"

#include <unordered_map>

namespace chatflags {
namespace {

struct Flags {
    // Weak, so that a flag does not keep its message alive.
    std::weak_ptr<RVMessage> owner;
    std::optional<bool> showTime;
    bool playing = false;
};

// By address; an entry counts only while its message lives, so a new
// message at the address of a gone one starts without flags.
using Table = std::unordered_map<const RVMessage*, Flags>;

Table& table() {
    static Table flags;
    return flags;
}

const Flags* find(const std::shared_ptr<RVMessage>& message) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto it = table().find(message.get());
    if (it == table().end() || it->second.owner.lock() != message) return nullptr;
    return &it->second;
}

Flags& entry(const std::shared_ptr<RVMessage>& message) {
    VELTRONA_ASSERT_MAIN_THREAD();
    auto& flags = table();
    static std::size_t pruneAt = 1024;
    // Dead entries are swept when the table reaches pruneAt, which then becomes twice the
    // survivors but at least 1024: 600 left gives 1200. Doubling keeps a table full of live
    // messages from being swept at each call.
    if (flags.size() >= pruneAt) {
        std::erase_if(flags, [](const auto& item) { return item.second.owner.expired(); });
        pruneAt = std::max<std::size_t>(1024, flags.size() * 2);
    }
    Flags& found = flags[message.get()];
    if (found.owner.lock() != message) found = Flags{message, std::nullopt, false};
    return found;
}

}  // namespace

std::optional<bool> showTime(const std::shared_ptr<RVMessage>& message) {
    const Flags* flags = find(message);
    return flags ? flags->showTime : std::nullopt;
}

void setShowTime(const std::shared_ptr<RVMessage>& message, bool show) { entry(message).showTime = show; }

bool isPlaying(const std::shared_ptr<RVMessage>& message) {
    const Flags* flags = find(message);
    return flags && flags->playing;
}

void setPlaying(const std::shared_ptr<RVMessage>& message, bool playing) { entry(message).playing = playing; }

}  // namespace chatflags
