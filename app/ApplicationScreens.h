#pragma once
// Tells the core which screens and delegates of the features it opens: the
// start and guide screens, the roots of the main screen's tabs, the member
// entry screen of quick use, the audit screen of the audit gate, and the
// messaging delegate of the IM facade. Called once at start-up, before the
// application delegate launches.

void registerApplicationScreens();
