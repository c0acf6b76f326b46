#pragma once
// Network types, as the application reports them and the login sends them.

inline constexpr int NETWORK_NONE = 0;
inline constexpr int NETWORK_WIFI = 1;
inline constexpr int NETWORK_4G = 2;
inline constexpr int NETWORK_3G = 3;
inline constexpr int NETWORK_2G = 4;
inline constexpr int NETWORK_LAN = 5;
inline constexpr int NETWORK_OTHER = 6;

// Wi-Fi or LAN: the networks on which uploads that wait for one run.
inline constexpr bool isFixedNetwork(int type) { return type == NETWORK_WIFI || type == NETWORK_LAN; }
// The mobile networks, on which the media traffic of calls is counted apart.
inline constexpr bool isMobileNetwork(int type) {
    return type == NETWORK_4G || type == NETWORK_3G || type == NETWORK_2G;
}
