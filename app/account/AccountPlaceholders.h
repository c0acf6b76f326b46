#pragma once
// Screens of the staff account that other work builds; until then each shows
// its title only.

#include "app/screens/PlaceholderVC.h"

// Registration ("注册").
class RegistVC : public PlaceholderVC {
public:
    RegistVC();
};

// Password reset ("忘记密码").
class ResetPwdVC : public PlaceholderVC {
public:
    ResetPwdVC();
};

// The qualification audit ("实名认证").
class AuditInfoVC : public PlaceholderVC {
public:
    AuditInfoVC();
};

// The "me" tab ("我").
class MeMainVC : public PlaceholderVC {
public:
    MeMainVC();
};
