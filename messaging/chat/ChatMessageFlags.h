#pragma once
// Two flags that ride on a message object while it lives in memory, never
// stored: whether the cell shows the time label above it, and whether it is
// the voice message playing now. The conversation screen decides them, the
// cells read them. Main thread.

#include <memory>
#include <optional>

struct RVMessage;

namespace chatflags {

// Absent until the screen decides it.
std::optional<bool> showTime(const std::shared_ptr<RVMessage>& message);
void setShowTime(const std::shared_ptr<RVMessage>& message, bool show);
// Absent counts as not playing.
bool isPlaying(const std::shared_ptr<RVMessage>& message);
void setPlaying(const std::shared_ptr<RVMessage>& message, bool playing);

}  // namespace chatflags
