#pragma once
// Network types, as the application reports them and the login sends them.

inline constexpr int NETWORK_NONE = 0;
inline constexpr int NETWORK_WIFI = 1;
inline constexpr int NETWORK_4G = 2;
inline constexpr int NETWORK_3G = 3;
inline constexpr int NETWORK_2G = 4;
inline constexpr int NETWORK_LAN = 5;
inline constexpr int NETWORK_OTHER = 6;
