#include "tools/common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tivaloren::file_io {
namespace {

namespace fs = std::filesystem;

constexpr int MaxLinks = 40;  // as the kernel's own limit on a chain of symbolic links

std::string ErrorText(int error) { return SystemErrorText(error != 0 ? error : EIO); }

FileId IdOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// The path with the symbolic links of its last component followed, as far as they lead (a link to
// a file not yet there gives that file's path).
bool FollowLinks(std::string path, std::string& target) {
  for (int i = 0; i < MaxLinks; ++i) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = path;
      return true;
    }
    std::error_code error;
    const fs::path link = fs::read_symlink(path, error);
    if (error) return false;
    path = link.is_absolute() ? link.string() : (fs::path(FolderOf(path)) / link).string();
  }
  errno = ELOOP;
  return false;
}

// The descriptor of this process that path names: 1 for "-", N for /dev/fd/N, /proc/self/fd/N and
// the like (/dev/stdout among them), also through symbolic links; -1 for any other path. Such a
// path is a link to whatever the descriptor is open on (a pipe shows as "pipe:[N]"), so it is
// recognised by its folder before it is followed.
int OwnDescriptor(const std::string& path) {
  if (path == "-") return STDOUT_FILENO;
  const std::string own_folder = "/proc/" + std::to_string(::getpid()) + "/fd";
  std::string step = path;
  for (int i = 0; i < MaxLinks; ++i) {
    const fs::path name = fs::path(step).filename();
    const std::string number = name.string();
    char* folder = ::realpath(FolderOf(step).c_str(), nullptr);
    const bool in_own_folder = folder != nullptr && own_folder == folder;
    std::free(folder);
    if (in_own_folder && !number.empty() && number.size() < 10 &&
        number.find_first_not_of("0123456789") == std::string::npos) {
      return std::stoi(number);
    }
    struct stat status;
    std::error_code error;
    if (::lstat(step.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return -1;
    const fs::path link = fs::read_symlink(step, error);
    if (error) return -1;
    step = link.is_absolute() ? link.string() : (fs::path(FolderOf(step)) / link).string();
  }
  return -1;
}

// What an output path will write to: an existing file is known by its id; a new one by its folder's
// id and its name; a descriptor of this process (standard output) by what it is open on.
struct OutputKey {
  FileId id;
  std::string name;
  bool operator==(const OutputKey&) const = default;
};

OutputKey KeyOf(const std::string& path) {
  struct stat status;
  if (const int descriptor = OwnDescriptor(path); descriptor >= 0) {
    return ::fstat(descriptor, &status) == 0 ? OutputKey{IdOf(status), ""} : OutputKey{{}, path};
  }
  std::string target;
  if (!FollowLinks(path, target)) return {{}, path};
  if (::stat(target.c_str(), &status) == 0) return {IdOf(status), ""};
  if (::stat(FolderOf(target).c_str(), &status) == 0) {
    return {IdOf(status), fs::path(target).filename().string()};
  }
  return {{}, target};
}

bool IsRegularOrMissing(const std::string& path, struct stat& status, bool& exists) {
  exists = ::stat(path.c_str(), &status) == 0;
  return !exists || S_ISREG(status.st_mode);
}

// Runs the writer and flushes; returns why the data did not all reach the file. A write that
// failed inside the writer left its reason in errno (a full disk: ENOSPC), which is kept: the
// flush of a stream already in error may fail without setting one.
std::string Fill(std::FILE* file, const Writer& write) {
  errno = 0;
  const std::string problem = write(file);
  if (!problem.empty()) return problem;
  int error = std::ferror(file) != 0 ? errno : 0;
  if (std::fflush(file) != 0 && error == 0) error = errno;
  if (std::ferror(file) != 0) return ErrorText(error);
  return {};
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool FindFileId(const std::string& path, FileId& id) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  id = IdOf(status);
  return true;
}

std::string FindOutputClash(const std::vector<NamedInput>& inputs, const std::vector<NamedOutput>& outputs) {
  std::vector<OutputKey> keys;
  for (const NamedOutput& output : outputs) {
    const OutputKey key = KeyOf(output.path);
    for (const NamedInput& input : inputs) {
      if (key.name.empty() && key.id == input.id) {
        return output.option + " " + output.path + ": this is the input file " + input.path +
               "; choose another output file";
      }
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) {
        return output.option + " " + output.path + ": this is the same file as " + outputs[i].option + " " +
               outputs[i].path + "; give each output its own file";
      }
    }
    keys.push_back(key);
  }
  return {};
}

OutputFile::~OutputFile() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::string OutputFile::Write(const Writer& write) {
  if (const int descriptor = OwnDescriptor(path_); descriptor >= 0) return WriteDescriptor(write, descriptor);
  if (!FollowLinks(path_, target_)) return ErrorText(errno);
  struct stat status;
  bool exists = false;
  if (IsRegularOrMissing(target_, status, exists)) {
    return WriteTemporary(write, target_, exists ? &status : nullptr);
  }
  if (S_ISDIR(status.st_mode)) return ErrorText(EISDIR);
  return WriteDirect(write, target_);
}

// Standard output is written through its stream, after what the program printed there; another
// descriptor through a stream of its own on a copy of it.
std::string OutputFile::WriteDescriptor(const Writer& write, int descriptor) {
  if (descriptor == STDOUT_FILENO) return Fill(stdout, write);
  const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return ErrorText(errno);
  return WriteOpened(write, fd);
}

// A FIFO is opened without waiting for a reader: with none, the open fails at once (ENXIO) and
// the output is refused. Once open, writes block as usual.
std::string OutputFile::WriteDirect(const Writer& write, const std::string& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat status;
    if (error == ENXIO && ::stat(target.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
      return "Is a named pipe (FIFO) that no program is reading; start its reader first";
    }
    return ErrorText(error);
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    return ErrorText(error);
  }
  return WriteOpened(write, fd);
}

std::string OutputFile::WriteOpened(const Writer& write, int fd) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    return ErrorText(errno);
  }
  std::string problem = Fill(file, write);
  if (std::fclose(file) != 0 && problem.empty()) problem = ErrorText(errno);
  return problem;
}

std::string OutputFile::WriteTemporary(const Writer& write, const std::string& target,
                                       const struct stat* existing) {
  // A write past a file size limit fails with EFBIG instead of ending the program, so the
  // temporary is still removed.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string name = "." + fs::path(target).filename().string().substr(0, 200) + ".XXXXXX";
  std::string pattern = (fs::path(FolderOf(target)) / name).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return ErrorText(errno);
  temporary_ = pattern;
  if (existing != nullptr) {
    [[maybe_unused]] const int ignored = ::fchown(fd, existing->st_uid, existing->st_gid);
  }
  std::FILE* file =
      ::fchmod(fd, existing ? existing->st_mode & 07777 : NewFileMode()) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return ErrorText(error);
  }
  std::string problem = Fill(file, write);
  if (problem.empty() && ::fsync(fileno(file)) != 0) problem = ErrorText(errno);
  if (std::fclose(file) != 0 && problem.empty()) problem = ErrorText(errno);
  return problem;
}

std::string OutputFile::Commit() {
  if (temporary_.empty()) return {};
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return ErrorText(errno);
  temporary_.clear();
  return {};
}

std::string WriteOutput(const std::string& path, const Writer& write) {
  OutputFile output(path);
  std::string problem = output.Write(write);
  return problem.empty() ? output.Commit() : problem;
}

void RemoveStaleOutput(const std::string& path) {
  struct stat status;
  if (OwnDescriptor(path) < 0 && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
    ::unlink(path.c_str());
}

}  // namespace tivaloren::file_io
