#pragma once
// Loads a web page into a web view as the phone's web view would fetch it.
// Only an http or https address is loaded; any other text (none, a file, a
// script) loads nothing. The view records the request and, unless its
// delegate turns it down, the page is fetched over the application's HTTP
// client: a reply of any status is a page to show, and only a page that
// cannot be reached fails the load. The fetch holds the view weakly.

#include "platform/ui/UIWebView.h"

#include <memory>
#include <string>

namespace webpage {

void load(const std::shared_ptr<platform::UIWebView>& web, const std::string& address);

}  // namespace webpage
