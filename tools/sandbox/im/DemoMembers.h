#pragma once
// What the demonstration members and the scripted customer-service desk
// answer, so that a lone user of the sandbox sees a conversation.

#include <cstddef>
#include <string>

#include "tools/sandbox/im/AccountDirectory.h"
#include "tools/sandbox/im/MessageStore.h"

namespace sandbox::im {

// The count-th answer of a member to a staff member's message: a text
// message with the member's profile as its user data (as the application
// sends its own), without id and date.
StoredMessage demonstrationAnswer(const Account& member, const std::string& asker, std::size_t count);

// The desk's texts: its greeting when a consultation starts, and its count-th answer.
std::string deskGreeting();
std::string deskAnswer(std::size_t count);

}  // namespace sandbox::im
