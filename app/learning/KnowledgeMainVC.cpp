#include "app/learning/KnowledgeMainVC.h"

#include "app/ui/TextConstants.h"

KnowledgeMainVC::KnowledgeMainVC() : PlaceholderVC(TextConstants::tabKnowledge(), true) {}
