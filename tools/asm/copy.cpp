#include <algorithm>
#include <filesystem>

#include "tools/asm/assembly.h"

namespace tivaloren::assembler {
namespace {

constexpr int MaxCopyDepth = 16;

}  // namespace

void Assembly::Copy() {
  // A label on COPY names the first statement copied.
  if (fields_.label.column != 0) pending_labels_.push_back(CurrentLabel());
  std::string_view name = fields_.operands.text;
  if (name.empty()) {
    Error(Column(), "COPY needs a file name");
    return;
  }
  if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0]) {
    name = name.substr(1, name.size() - 2);
  }
  if (depth_ >= MaxCopyDepth) {
    Error(fields_.operands.column,
          "COPY nested more than " + std::to_string(MaxCopyDepth) + " deep (does a file copy itself?)");
    return;
  }
  std::string problem;
  const auto* file = FindCopy(name, problem);
  if (file == nullptr) {
    // Reported before everything else: the errors a missing file causes (undefined symbols above
    // this line) would otherwise hide it.
    if (pass_ == 2) ReportAt({{}, file_, line_number_, fields_.operands.column, 0}, problem);
    return;
  }
  if (std::find(open_files_.begin(), open_files_.end(), file->first) != open_files_.end()) {
    Error(fields_.operands.column, "COPY of '" + file->first + "' inside itself");
    return;
  }
  // The COPY line itself is listed before the lines it brings in.
  List(true);
  copy_sites_.emplace_back(file_, line_number_);
  ProcessFile(file->first, file->second, depth_ + 1);
  copy_sites_.pop_back();
  placement_problem_.clear();
  listed_ = true;
}

// Where COPY looks, in order: beside the copying file, the -I folders, the library folder.
std::vector<Assembly::CopyCandidate> Assembly::CopyCandidates(std::string_view name) const {
  namespace fs = std::filesystem;
  std::vector<std::string> folders{fs::path(*file_).parent_path().string()};
  folders.insert(folders.end(), options_.include_dirs.begin(), options_.include_dirs.end());
  if (!options_.library_dir.empty()) folders.push_back(options_.library_dir);
  std::vector<CopyCandidate> candidates;
  for (const std::string& folder : folders) {
    std::string path = (fs::path(folder) / name).lexically_normal().string();
    const auto same = [&](const CopyCandidate& c) { return c.path == path; };
    if (std::none_of(candidates.begin(), candidates.end(), same))
      candidates.push_back({folder, std::move(path)});
  }
  return candidates;
}

// The first candidate that exists, read once so that both passes see the same text; nullptr with
// problem set when none exists or the one found cannot be read.
const std::pair<const std::string, std::string>* Assembly::FindCopy(std::string_view name,
                                                                    std::string& problem) {
  const std::vector<CopyCandidate> candidates = CopyCandidates(name);
  for (const auto& [folder, path] : candidates) {
    auto it = files_.find(path);
    if (it == files_.end() && !copy_failures_.contains(path)) {
      std::string text, reason;
      const IncludeStatus status = includes_ ? includes_(path, text, reason) : IncludeStatus::NotFound;
      if (status == IncludeStatus::Found) {
        it = files_.emplace(path, std::move(text)).first;
      } else {
        if (status != IncludeStatus::NotFound && reason.empty()) reason = "cannot be read";
        copy_failures_[path] = status == IncludeStatus::NotFound ? std::string() : reason;
      }
    }
    if (it != files_.end()) return &*it;
    const std::string& reason = copy_failures_[path];
    if (!reason.empty()) {
      problem = "cannot COPY '";
      problem.append(path).append("': ").append(reason);
      return nullptr;
    }
  }
  problem = "cannot COPY '" + std::string(name) + "': no such file in ";
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& folder = candidates[i].folder;
    problem += (i == 0                       ? "'"
                : i + 1 == candidates.size() ? " or '"
                                             : ", '") +
               (folder.empty() ? "." : folder) + "'";
  }
  if (!options_.copy_advice.empty()) problem += " (" + options_.copy_advice + ")";
  return nullptr;
}

}  // namespace tivaloren::assembler
