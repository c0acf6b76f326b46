#include "app/learning/KnowledgeMainVC.h"

#include "app/ui/util/TextConstants.h"

KnowledgeMainVC::KnowledgeMainVC() : PlaceholderVC(TextConstants::tabKnowledge(), true) {}
