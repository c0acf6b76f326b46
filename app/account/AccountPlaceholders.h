#pragma once
// The screens that the staff account's screens open but other features
// build: each key gets the shared placeholder with the screen's title, unless
// a feature registered the screen itself. Called after every feature's
// registration.

class NavigationRegistry;

void registerAccountPlaceholders(NavigationRegistry& registry);
