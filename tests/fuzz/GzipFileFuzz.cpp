// Feeds arbitrary bytes as a gzip file to the inflation of downloaded file
// attachments: a damaged file gives -1 and leaves no output behind; a file
// that inflates compresses and inflates again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "servicecore/source/GzipFiles.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz::require;
    static foundation_test::TemporaryDirectory directory;
    const auto input = directory.path() / "input.gz";
    const auto output = directory.path() / "output";
    std::filesystem::remove(output);
    fuzz::writeFile(input, data, size);
    const int result = dravik_uncompressGz2File(input.string(), output.string());
    require(result == 0 || result == -1);
    if (result != 0) {
        require(!std::filesystem::exists(output));
        return 0;
    }
    const auto again = directory.path() / "again.gz";
    const auto back = directory.path() / "back";
    require(dravik_compressFile2Gz(output.string(), again.string()) == 0);
    require(dravik_uncompressGz2File(again.string(), back.string()) == 0);
    require(contents(back) == contents(output));
    return 0;
}
