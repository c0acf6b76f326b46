#pragma once
// The fake service's answers to the profile, group and meeting requests that
// carry a message: one fixed reply per type, so that a client sees the
// service's texts without scripting each one. Types that answer with their
// result only keep the service's default (code 200, no payload).

#include <cstdint>
#include <string>

namespace fakeim {

class FakeImService;

// Scripts every type below with its canned reply.
void installCannedReplies(FakeImService& service);

// The canned reply of a type as codec output; empty for a type that has none.
std::string cannedReply(std::uint32_t type);

}  // namespace fakeim
