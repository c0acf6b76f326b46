/*
 * Opens a shared library and finds symbols in it, logging failures instead of throwing.
 */
#include "platform/foundation/LoadedLibrary.h"

#include "platform/foundation/Log.h"

#include <dlfcn.h>

namespace platform {

LoadedLibrary::LoadedLibrary(std::string name) : name_(std::move(name)) {
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded afterwards.
    handle_ = ::dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    const char* reason = ::dlerror();
    Log::error("Cannot load " + name_ + ": " + (reason ? reason : "unknown reason"));
}

void* LoadedLibrary::address(const char* symbol) const {
    if (!handle_) return nullptr;
    void* found = ::dlsym(handle_, symbol);
    if (!found) Log::error(name_ + " has no " + symbol);
    return found;
}

}  // namespace platform
