#pragma once
// The call screens in the navigation registry:
// "VoipCallController" {"callerName", "callerNo", "voipNo": text, "callType": number}
// "VideoViewController" {"callerName", "voipNo": text, "callStatus": number (0 outgoing)}

class NavigationRegistry;

void registerCallScreens(NavigationRegistry& registry);
