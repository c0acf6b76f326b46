/*
 * Registers factories for two screens; each call makes a new controller and ignores the arguments,
 * so neither screen can be preset through them.
 */
#include "app/learning/LearningScreens.h"

#include "app/learning/ExamHistoryVC.h"
#include "app/learning/KnowledgeMainVC.h"
#include "app/screens/NavigationRegistry.h"

void registerLearningScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kKnowledgeTab, [](const ScreenArguments&) { return std::make_shared<KnowledgeMainVC>(); });
    registry.add("ExamHistoryVC", [](const ScreenArguments&) { return std::make_shared<ExamHistoryVC>(); });
}
