#pragma once
// Whole files to gzip and back, in blocks of 16,384 bytes: the compressed
// log and speed-result uploads and the file attachments.

#include <string>

// 0; -2 the input cannot be opened; -3 the output cannot be opened or
// written (no partial output is left).
int dravik_compressFile2Gz(const std::string& inFile, const std::string& outFile);
// 0; -1 the gzip input cannot be opened or is damaged; -2 the output cannot
// be opened or written (no partial output is left).
int dravik_uncompressGz2File(const std::string& inGzFile, const std::string& outFile);
