#pragma once
// What the fuzz targets share: a quiet log (the readers warn about every
// damaged input, and writing those lines would be most of the work), the
// writing of an input as a store's file, and the check of a property that
// must hold (an abort, which the fuzzer reports with the input).

#include "platform/foundation/Log.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace fuzz {

inline void require(bool condition) {
    if (!condition) std::abort();
}

inline void silenceLog() {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
}

// Replaces the file with the bytes, creating its folder.
inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
