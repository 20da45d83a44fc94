#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Readers that take a path get each input through a file of this process's
// own, in $TMPDIR (else /tmp), named with the suffix; every such file is
// removed when the process ends.
std::string fuzzScratchPath(const char* suffix);

// Writes the input into the file; false when it could not be written whole.
bool writeFuzzInput(const std::string& path, const uint8_t* data, size_t size);
