#pragma once
// Registers every feature's screens, and the messaging delegate of the IM
// facade, with the navigation registry. Called once at start-up, before the
// application delegate launches.

void registerApplicationScreens();
