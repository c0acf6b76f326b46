#pragma once
// The service records and member tags register their two screens, which the
// member home opens: "ServiceRecordVC" and "MemberTagVC" (no arguments; both
// work on the current member).

class NavigationRegistry;

void registerRecordScreens(NavigationRegistry& registry);
