/*
 * Reads a source through the shared input reader and sorts the outcome into found, not found, or
 * unreadable with a reason. ReadSourceFile goes through ReadSourceInput and keeps only the bytes.
 */
#include "tools/asm/source_files.h"

#include <cctype>
#include <cerrno>
#include <utility>

namespace tivaloren::assembler {
namespace {

// Why a source cannot be read, in the words of the assembler's other messages.
std::string ReadReason(const file_io::ReadProblem& problem) {
  switch (problem.error) {
    case EISDIR:
      return "is a directory";
    case EACCES:
      return "cannot be read (no permission?)";
    default:
      std::string text = problem.text;
      // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
  }
}

}  // namespace

IncludeStatus ReadSourceInput(const std::string& path, file_io::InputFile& file, std::string& error) {
  file_io::ReadProblem problem;
  if (file_io::ReadInputFile(path, file, problem)) return IncludeStatus::Found;  // the one input bound
  // ENOTDIR, a path that runs through a plain file, counts as absent too; error is left untouched
  // here.
  if (problem.error == ENOENT || problem.error == ENOTDIR) return IncludeStatus::NotFound;
  error = ReadReason(problem);
  return IncludeStatus::Unreadable;
}

IncludeStatus ReadSourceFile(const std::string& path, std::string& text, std::string& error) {
  file_io::InputFile file;
  const IncludeStatus status = ReadSourceInput(path, file, error);
  if (status == IncludeStatus::Found) text = std::move(file.bytes);
  return status;
}

}  // namespace tivaloren::assembler
