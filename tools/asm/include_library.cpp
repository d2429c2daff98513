/*
 * Makes the embedded file table available as a sorted list and serves COPY paths under the
 * built-in folder from it, handing other paths to the next provider.
 */
#include "tools/asm/include_library.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tivaloren::assembler {

std::span<const LibraryFile> BuiltInLibrary() {
  // Built once, on the first call; the texts are views of the embedded bytes, not copies.
  static const std::vector<LibraryFile> files = [] {
    std::vector<LibraryFile> list;
    for (size_t i = 0; i < embedded::FileCount; ++i) {
      const embedded::EmbeddedFile& file = embedded::Files[i];
      list.push_back({file.name, {reinterpret_cast<const char*>(file.bytes), file.size}});
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return list;
  }();
  return files;
}

IncludeProvider WithBuiltInLibrary(IncludeProvider next) {
  return [next = std::move(next)](const std::string& path, std::string& text, std::string& error) {
    const std::string_view folder = BuiltInLibraryDir;
    // The size test asks for at least one character after the slash.
    if (path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/') {
      const std::string_view name = std::string_view(path).substr(folder.size() + 1);
      for (const LibraryFile& file : BuiltInLibrary()) {
        if (file.name == name) {
          text = file.text;
          return IncludeStatus::Found;
        }
      }
      // A missing name under the built-in folder ends here; next is not asked.
      return IncludeStatus::NotFound;
    }
    return next ? next(path, text, error) : IncludeStatus::NotFound;
  };
}

}  // namespace tivaloren::assembler
