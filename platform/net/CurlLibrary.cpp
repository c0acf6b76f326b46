#include "platform/net/CurlLibrary.h"

#include "platform/foundation/Log.h"

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

template <class Function>
bool lookUp(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) Log::error(std::string("HTTP client: ") + kLibraryName + " has no " + name);
    return function != nullptr;
}

const CurlLibrary* loadOnce() {
    void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        Log::error(std::string("HTTP client: cannot load ") + kLibraryName + ": " + (reason ? reason : "unknown"));
        return nullptr;
    }
    static CurlLibrary curl;
    decltype(&curl_global_init) globalInit = nullptr;
    bool complete =
        lookUp(library, "curl_global_init", globalInit) && lookUp(library, "curl_easy_init", curl.easy_init) &&
        lookUp(library, "curl_easy_cleanup", curl.easy_cleanup) &&
        lookUp(library, "curl_easy_reset", curl.easy_reset) && lookUp(library, "curl_easy_setopt", curl.easy_setopt) &&
        lookUp(library, "curl_easy_getinfo", curl.easy_getinfo) &&
        lookUp(library, "curl_easy_strerror", curl.easy_strerror) &&
        lookUp(library, "curl_multi_init", curl.multi_init) &&
        lookUp(library, "curl_multi_cleanup", curl.multi_cleanup) &&
        lookUp(library, "curl_multi_add_handle", curl.multi_add_handle) &&
        lookUp(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
        lookUp(library, "curl_multi_perform", curl.multi_perform) &&
        lookUp(library, "curl_multi_info_read", curl.multi_info_read) &&
        lookUp(library, "curl_multi_poll", curl.multi_poll) &&
        lookUp(library, "curl_multi_wakeup", curl.multi_wakeup) &&
        lookUp(library, "curl_slist_append", curl.slist_append) &&
        lookUp(library, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) return nullptr;
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log::error(std::string("HTTP client: ") + kLibraryName + " did not initialise");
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
