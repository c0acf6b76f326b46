#pragma once
// The free call-back screens and the colleague list in the navigation
// registry: "CallUserVC" {"member": the chat's member dictionary},
// "MeetingVC" {} and "GroupUserVC" {}.

class NavigationRegistry;

void registerCallBackScreens(NavigationRegistry& registry);
