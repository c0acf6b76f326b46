#pragma once
// The terminal's `snap FILE.png [SCALE]`: the current screen as a PNG
// picture (at twice the phone's points unless a scale is given), with or
// without a window on the desktop. Missing folders of the path are made.

#include "platform/ui/TerminalScreen.h"

namespace platform::render {

void addSnapCommand(TerminalScreen& terminal);

}  // namespace platform::render
