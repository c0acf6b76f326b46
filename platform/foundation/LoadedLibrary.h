#pragma once
// A shared library loaded when it is first needed (dlopen) instead of by the
// program's loader at start, with its functions looked up by name. A loaded
// library stays for the rest of the process.

#include <string>

namespace platform {

class LoadedLibrary {
public:
    // Loads the library by its file name (a soname such as "libcurl.so.4");
    // an error goes to the log when it cannot be loaded.
    explicit LoadedLibrary(std::string name);
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }

    // Sets the function to the library's symbol of that name. False, with
    // an error in the log, when the library or the symbol is missing.
    template <class Function>
    bool lookUp(const char* symbol, Function& function) const {
        function = reinterpret_cast<Function>(address(symbol));
        return function != nullptr;
    }

private:
    void* address(const char* symbol) const;

    std::string name_;
    void* handle_ = nullptr;
};

}  // namespace platform
