#pragma once
// The two flags a message carries while it is in memory, never stored: the
// show-time flag (the conversation screen decides it, the cell shows the time
// label above the message) and the playing flag (the voice message playing
// now). They belong to the message object itself: another object with the
// same message id has its own flags, and they go with the object.

#include "clientlib/RVMessage.h"

#include <memory>
#include <optional>

namespace chatcells {

// Empty while the screen has not decided it.
std::optional<bool> showTimeFlag(const std::shared_ptr<RVMessage>& message);
void setShowTimeFlag(const std::shared_ptr<RVMessage>& message, bool show);
// Absent counts as no.
bool playingFlag(const std::shared_ptr<RVMessage>& message);
void setPlayingFlag(const std::shared_ptr<RVMessage>& message, bool playing);

}  // namespace chatcells
