#include "machine/file_reading.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tivaloren {
namespace {

std::string KindProblem(const std::filesystem::file_status& status) {
  if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
  return "not a regular file (a FIFO, a device or a socket cannot be loaded)";
}

}  // namespace

FileContents ReadRegularFile(const std::string& path, size_t read_limit) {
  FileContents contents;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error) {
    contents.problem = error.message();
    return contents;
  }
  if (!std::filesystem::is_regular_file(status)) {
    contents.problem = KindProblem(status);
    return contents;
  }
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > LargestLoadableFile) {
    contents.problem = "larger than 16 MB, too large to be loaded";
    return contents;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    contents.problem = std::strerror(errno);
    return contents;
  }
  contents.bytes.resize(read_limit);
  const size_t count = std::fread(contents.bytes.data(), 1, read_limit, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  contents.bytes.resize(count);
  if (failed) contents.problem = "cannot be read";
  return contents;
}

}  // namespace tivaloren
