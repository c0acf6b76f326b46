#pragma once
// The pull-to-refresh of a table whose rows come from a request: a pull runs
// `pulled` at once (it asks for the rows), and a second later the spinner
// ends, whatever the request has come to by then; the rows show when they
// arrive. A pull-down also reloads the table as its header closes. The
// delayed ends hold the table weakly: a table gone by then is left alone.

#include "platform/ui/UITableView.h"

#include <functional>
#include <memory>

namespace refresh {

void addTimedHeader(const std::shared_ptr<platform::UITableView>& table, std::function<void()> pulled);
void addTimedFooter(const std::shared_ptr<platform::UITableView>& table, std::function<void()> pulled);

}  // namespace refresh
