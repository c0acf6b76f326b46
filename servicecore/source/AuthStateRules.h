#pragma once
// What the core does with a login result or a pushed auth state: one table
// for the results of its own automatic re-login, one for everything else
// (the application's login, pushed states, connection states). The core
// applies the step under its state lock, then runs the actions it names.

#include <cstdint>
#include <optional>

struct AuthStep {
    bool deliver = true;                 // the application hears of the result
    std::optional<bool> authenticated;   // the connection's auth state becomes this
    std::optional<int> regState;         // the registration state becomes this
    bool applyKeepAlive = false;         // the current network type's interval again
    bool clearToken = false;             // the held token is dropped
    bool closeAll = false;               // every connection is closed
    bool pause = false;                  // the connection is paused
    std::optional<int> reloginInterval;  // a re-login with this minimum interval (seconds)
};

// ofRelogin: the result carries the number of the core's last automatic
// re-login. loginModeOne: the kept login is a user-started one (mode 1).
AuthStep authStepFor(bool ofRelogin, bool loginModeOne, std::uint32_t reason, int authState);
