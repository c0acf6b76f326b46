#pragma once
// Drags a table as a user does until a finger can reach the row, for screen
// tests that go on to a row further down (or back up): the driver refuses a
// row that is scrolled out of view or lies under a bar.

#include "platform/ui/ScreenDriver.h"
#include "platform/ui/UITableView.h"

namespace testsupport {

// Leaves the table as it is when the row is already within reach; when no
// drag brings it there, the driver's next action on it says why.
void scrollToRow(platform::ScreenDriver& driver, const std::shared_ptr<platform::UITableView>& table,
                 platform::NSIndexPath row);

}  // namespace testsupport
