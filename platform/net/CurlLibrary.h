#pragma once
// libcurl, loaded (LoadedLibrary) when the HTTP client is made, at its first
// request, instead of by the program's loader at start: libcurl and the two dozen libraries it
// depends on would otherwise be mapped and relocated before the first
// screen. Only the functions the transport calls are looked up.

#include <curl/curl.h>

namespace platform {

struct CurlLibrary {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

    // The library, loaded and initialised on the first call (from any
    // thread); nullptr, with an error in the log, when it cannot be loaded.
    static const CurlLibrary* load();
};

}  // namespace platform
