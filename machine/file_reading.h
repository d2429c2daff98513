// Reading the files a machine loads (ROM images, save states): regular files only, each read once
// and never more than a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tivaloren {

inline constexpr uintmax_t LargestLoadableFile = 16u << 20;  // 16 MB

struct FileContents {
  std::vector<uint8_t> bytes;  // at most the read limit
  std::string problem;         // empty when the file was read
};

// The first read_limit bytes of the file at path. A FIFO, device, socket or directory is refused
// at once without being opened (so nothing blocks), and so is a file over LargestLoadableFile.
FileContents ReadRegularFile(const std::string& path, size_t read_limit);

}  // namespace tivaloren
