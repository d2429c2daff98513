// Reading a source: only a regular file, opened once and without waiting, and never more than
// MaxSourceBytes of it.
#include "tools/asm/source_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tivaloren::assembler {
namespace {

// What a path names when it is not a regular file.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  return "is not a regular file";
}

std::string OpenFailure(int code) {
  if (code == EACCES) return "cannot be read (no permission)";
  return std::strerror(code);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

IncludeStatus ReadSourceFile(const std::string& path, std::string& text, std::string& error) {
  constexpr IncludeStatus Failed = IncludeStatus::Unreadable;
  // O_NONBLOCK: opening a FIFO with no writer must not wait; the type check below refuses it.
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return IncludeStatus::NotFound;
    error = OpenFailure(errno);
    return Failed;
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) {
    error = std::strerror(errno);
    return Failed;
  }
  if (!S_ISREG(status.st_mode)) {
    error = NotRegular(status.st_mode);
    return Failed;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::string("read failed: ") + std::strerror(errno);
      return Failed;
    }
    if (got == 0) return IncludeStatus::Found;
    if (text.size() + static_cast<size_t>(got) > MaxSourceBytes) {
      error = "is larger than " + std::to_string(MaxSourceBytes >> 20) + " MB; is it a source file?";
      return Failed;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace tivaloren::assembler
