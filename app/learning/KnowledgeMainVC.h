#pragma once
// The knowledge tab (third tab of the main screen); a placeholder until the
// tab is built.

#include "app/screens/PlaceholderVC.h"

class KnowledgeMainVC : public PlaceholderVC {
public:
    KnowledgeMainVC();
};
