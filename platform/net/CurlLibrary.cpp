/*
 * Looks up libcurl's functions by name at run time and hands out one shared table of pointers to
 * them. load() keeps the first answer of loadOnce(), so a failure is remembered too and not tried
 * again.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/foundation/LoadedLibrary.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {

const CurlLibrary* loadOnce() {
    // Both objects are static because callers use the table and its functions long after this
    // function has returned.
    static const LoadedLibrary library("libcurl.so.4");
    static CurlLibrary curl;
    // Needed only here, so it is not part of the table. It has to run before the other functions
    // are used.
    decltype(&curl_global_init) globalInit = nullptr;
    // The chain stops at the first name not found, which leaves the table partly filled; nullptr
    // is returned then, so no caller sees it.
    const bool complete =
        library.lookUp("curl_global_init", globalInit) && library.lookUp("curl_easy_init", curl.easy_init) &&
        library.lookUp("curl_easy_cleanup", curl.easy_cleanup) && library.lookUp("curl_easy_reset", curl.easy_reset) &&
        library.lookUp("curl_easy_setopt", curl.easy_setopt) &&
        library.lookUp("curl_easy_getinfo", curl.easy_getinfo) &&
        library.lookUp("curl_easy_strerror", curl.easy_strerror) &&
        library.lookUp("curl_multi_init", curl.multi_init) &&
        library.lookUp("curl_multi_cleanup", curl.multi_cleanup) &&
        library.lookUp("curl_multi_add_handle", curl.multi_add_handle) &&
        library.lookUp("curl_multi_remove_handle", curl.multi_remove_handle) &&
        library.lookUp("curl_multi_perform", curl.multi_perform) &&
        library.lookUp("curl_multi_info_read", curl.multi_info_read) &&
        library.lookUp("curl_multi_poll", curl.multi_poll) && library.lookUp("curl_multi_wakeup", curl.multi_wakeup) &&
        library.lookUp("curl_slist_append", curl.slist_append) &&
        library.lookUp("curl_slist_free_all", curl.slist_free_all);
    if (!complete) return nullptr;
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log::error("HTTP client: libcurl did not initialise");
        return nullptr;
    }
    return &curl;
}

}  // namespace

const CurlLibrary* CurlLibrary::load() {
    static const CurlLibrary* const library = loadOnce();
    return library;
}

}  // namespace platform
