#pragma once
// The terminal's `pictures`: fails, naming them, when the screen shows
// pictures the bundle lacks (painted as red outlines), so that a script can
// check that every picture its screens ask for is there.

#include "platform/ui/TerminalScreen.h"

namespace platform::render {

void addPicturesCommand(TerminalScreen& terminal);

}  // namespace platform::render
