#include "shared/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <iterator>

namespace tivaloren::file_io {
namespace {

#ifdef _WIN32
// Windows has no FIFOs to wait on; binary mode keeps line ends as they are.
constexpr int OpenFlags = O_RDONLY | O_BINARY;
#else
// A FIFO opened without O_NONBLOCK waits for a writer; with it the open returns at once and fstat
// tells what the descriptor is.
constexpr int OpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

struct ErrorName {
  int error;
  const char* text;
};

// The errors opening and reading a file can give, as the C library words them.
constexpr ErrorName ErrorNames[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {ENAMETOOLONG, "File name too long"},
#ifdef ELOOP
    {ELOOP, "Too many levels of symbolic links"},
#endif
#ifdef EOVERFLOW
    {EOVERFLOW, "Value too large for defined data type"},
#endif
#ifdef ETXTBSY
    {ETXTBSY, "Text file busy"},
#endif
#ifdef EDQUOT
    {EDQUOT, "Disk quota exceeded"},
#endif
};

std::string NotRegularText(unsigned mode) {
  if (S_ISFIFO(mode)) return "Is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode)) return "Is a device, not a regular file";
#ifdef S_ISBLK
  if (S_ISBLK(mode)) return "Is a device, not a regular file";
#endif
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
#endif
  return "Is not a regular file";
}

std::string SizeText(size_t bytes) {
  constexpr size_t Mega = 1024 * 1024;
  return bytes % Mega == 0 ? std::to_string(bytes / Mega) + " MB" : std::to_string(bytes) + " bytes";
}

std::string TooLargeText(size_t limit) {
  return "Is larger than " + SizeText(limit) + ", more than this tool reads";
}

ReadProblem SystemProblem(int error) { return {error, SystemErrorText(error)}; }

// Reads the open regular file to its end. It may still grow (or report no size, as /proc does), so
// the bound holds for what is read, not only for what fstat said.
ReadProblem ReadAll(int fd, size_t limit, std::string& bytes) {
  char block[65536];
  bytes.clear();
  for (;;) {
    const auto count = ::read(fd, block, sizeof block);
    if (count == 0) return {};
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return SystemProblem(errno);
    if (bytes.size() + static_cast<size_t>(count) > limit) return {0, TooLargeText(limit)};
    bytes.append(block, static_cast<size_t>(count));
  }
}

ReadProblem ReadOpenFile(int fd, size_t limit, InputFile& file) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return SystemProblem(errno);
  if (S_ISDIR(status.st_mode)) return SystemProblem(EISDIR);
  if (!S_ISREG(status.st_mode)) return {0, NotRegularText(status.st_mode)};
  if (static_cast<uintmax_t>(status.st_size) > limit) return {0, TooLargeText(limit)};
  file.id = {status.st_dev, status.st_ino};
  return ReadAll(fd, limit, file.bytes);
}

}  // namespace

std::string SystemErrorText(int error) {
  for (const ErrorName& name : ErrorNames) {
    if (name.error == error) return name.text;
  }
  return "System error " + std::to_string(error);
}

bool ReadInputFile(const std::string& path, InputFile& file, ReadProblem& problem, size_t limit) {
  const int fd = ::open(path.c_str(), OpenFlags);
  if (fd < 0) {
    problem = SystemProblem(errno);
    return false;
  }
  problem = ReadOpenFile(fd, limit, file);
  ::close(fd);
  return problem.text.empty();
}

}  // namespace tivaloren::file_io
