// Reading a file the user names as an input (a ROM image, a save state, a source, a symbol file):
// the one way every front end and tool reads one. The file is opened first, without blocking and
// without following into a FIFO, and the open descriptor is checked, so a file swapped in after
// any check cannot make the read block; only a regular file is read, once, and never past a bound.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tivaloren::file_io {

// No input is larger: the ROM image window holds 16 KB, and a source of this size is far beyond
// any program the machine can hold.
inline constexpr size_t MaxInputBytes = 16 * 1024 * 1024;

// Where a file's contents live; two names of one file (links, "./x" and "x") share it.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

struct InputFile {
  std::string bytes;
  FileId id;
};

struct ReadProblem {
  int error = 0;     // the errno of a failed system call; 0 when the file is readable but refused
  std::string text;  // "No such file or directory", "Is a named pipe (FIFO), not a regular file", ...
};

// Reads the whole regular file at path. A FIFO, device, directory or socket is refused at once (the
// open never waits for a writer), and so is a file larger than limit. Returns false and fills problem.
bool ReadInputFile(const std::string& path, InputFile& file, ReadProblem& problem,
                   size_t limit = MaxInputBytes);

// The text of an errno value, the same on every thread (std::strerror may share one buffer).
std::string SystemErrorText(int error);

}  // namespace tivaloren::file_io
