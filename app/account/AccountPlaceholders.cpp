#include "app/account/AccountPlaceholders.h"

#include "app/core/HMText.h"
#include "app/ui/util/TextConstants.h"

RegistVC::RegistVC() : PlaceholderVC(HMText::register_(), false) {}
ResetPwdVC::ResetPwdVC() : PlaceholderVC(TextConstants::forgotPassword(), false) {}
AuditInfoVC::AuditInfoVC() : PlaceholderVC(HMText::realNameAuth(), false) {}
MeMainVC::MeMainVC() : PlaceholderVC(HMText::me(), true) {}
