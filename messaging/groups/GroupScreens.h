#pragma once
// The group screens in the navigation registry: "DetailsViewController"
// {"groupId": text} (from a group chat), "GroupListViewController" (the
// console home's group tab), "SearchModeViewController",
// "CreateGroupViewController" (the home's menu) and
// "GroupNoticeViewController" (the session list's "系统通知" entry).

class NavigationRegistry;

void registerGroupScreens(NavigationRegistry& registry);
