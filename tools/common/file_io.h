// Files as the command-line tools write them: outputs that never destroy an input (read with
// shared/input_file.h), and a failed write that leaves the old file as it was.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shared/input_file.h"

namespace tivaloren::file_io {

// The id of the file path names (through links); false when there is none.
bool FindFileId(const std::string& path, FileId& id);

// A file read by the run, named as the user named it, for the messages.
struct NamedInput {
  std::string path;
  FileId id;
};

// An output the run will write: the option that names it, for the messages, and its path ("-",
// /dev/stdout, /dev/fd/1 and /proc/self/fd/1 are standard output).
struct NamedOutput {
  std::string option;
  std::string path;
};

// Why these outputs must not be written: one of them is one of the inputs, or two of them are one
// file (through links too). Empty when every output is a file of its own.
std::string FindOutputClash(const std::vector<NamedInput>& inputs, const std::vector<NamedOutput>& outputs);

// Fills an open output; returns why it failed, or an empty string.
using Writer = std::function<std::string(std::FILE*)>;

// One output file. A new or regular file is written to a temporary file in the same folder and
// renamed over it by Commit, so a failed write leaves the old file as it was; a symbolic link is
// followed and its target replaced. A descriptor of this program (standard output by "-",
// /dev/stdout, /dev/fd/1 or /proc/self/fd/1; /dev/fd/N) is written through that descriptor, and any
// other existing file that is not a regular one (the null device, a FIFO, a terminal) is written
// directly; neither is ever replaced. A FIFO that no program reads is refused, never waited on.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes a temporary that was never committed

  // Writes everything; returns why it failed, or an empty string.
  std::string Write(const Writer& write);
  // Puts the written temporary in place (nothing to do for a direct output).
  std::string Commit();

 private:
  std::string WriteDescriptor(const Writer& write, int descriptor);
  std::string WriteDirect(const Writer& write, const std::string& target);
  std::string WriteOpened(const Writer& write, int fd);
  std::string WriteTemporary(const Writer& write, const std::string& target, const struct stat* existing);

  std::string path_;
  std::string target_;     // the path after its symbolic links
  std::string temporary_;  // set while a written temporary waits for Commit
};

// Write then Commit.
std::string WriteOutput(const std::string& path, const Writer& write);

// After a failed build: removes an output left by an earlier run, but only a regular file under that
// very name (never a link's target, a device, a FIFO or standard output).
void RemoveStaleOutput(const std::string& path);

}  // namespace tivaloren::file_io
