#pragma once
// The learning feature's screens that others open: the knowledge tab, and
// the exam history that the "me" tab opens ("ExamHistoryVC").

class NavigationRegistry;

void registerLearningScreens(NavigationRegistry& registry);
