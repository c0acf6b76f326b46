/*
 * Copies a file through zlib block by block, in one direction per function, so memory use does not
 * grow with file size. Each function opens its input first and its output second, and a failed
 * second open closes the first. Once both are open, a failed copy deletes the output after closing
 * it.
 */
#include "servicecore/source/GzipFiles.h"

#include <zlib.h>
#include <cstdio>

#include "servicecore/source/dravikinterface.h"

namespace {
constexpr unsigned kBlockBytes = 16384;
}

int dravik_compressFile2Gz(const std::string& inFile, const std::string& outFile) {
    RV_TRACE("dravik_compressFile2Gz,inFile=%s,outfile=%s", inFile.c_str(), outFile.c_str());
    std::FILE* in = std::fopen(inFile.c_str(), "rb");
    if (!in) {
        RV_TRACE("dravik_compressFile2Gz,fopen err,inFile");
        return -2;
    }
    gzFile out = gzopen(outFile.c_str(), "wb6");
    if (!out) {
        std::fclose(in);
        RV_TRACE("dravik_compressFile2Gz,fopen err,outfile");
        return -3;
    }
    char block[kBlockBytes];
    bool written = true;
    std::size_t n;
    while (written && (n = std::fread(block, 1, sizeof block, in)) > 0) {
        written = gzwrite(out, block, static_cast<unsigned>(n)) == static_cast<int>(n);
    }
    // fread returns 0 on an error as well as at the end, so ferror tells them apart while the
    // stream is still open.
    written = !std::ferror(in) && written;
    std::fclose(in);
    // gzclose writes the last compressed data and can fail itself. It stands left of && so that it
    // runs after a failed write too.
    written = gzclose(out) == Z_OK && written;
    if (!written) {
        std::remove(outFile.c_str());
        return -3;
    }
    return 0;
}

int dravik_uncompressGz2File(const std::string& inGzFile, const std::string& outFile) {
    RV_TRACE("dravik_uncompressGz2File,inGzFile=%s,outFile=%s", inGzFile.c_str(), outFile.c_str());
    gzFile in = gzopen(inGzFile.c_str(), "rb");
    if (!in) {
        RV_TRACE("dravik_uncompressGz2File,fopen err,inGzFile");
        return -1;
    }
    std::FILE* out = std::fopen(outFile.c_str(), "wb");
    if (!out) {
        gzclose(in);
        RV_TRACE("dravik_uncompressGz2File,fopen err,outFile");
        return -2;
    }
    char block[kBlockBytes];
    int n;
    bool written = true;
    while (written && (n = gzread(in, block, sizeof block)) > 0) {
        written = std::fwrite(block, 1, static_cast<std::size_t>(n), out) == static_cast<std::size_t>(n);
    }
    // gzread gives 0 at the end and a negative number on an error.
    const bool damaged = n < 0;
    gzclose(in);
    written = std::fclose(out) == 0 && written;
    if (damaged || !written) {
        std::remove(outFile.c_str());
        return damaged ? -1 : -2;
    }
    return 0;
}
