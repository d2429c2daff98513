// Checks on option values that both command-line programs make.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tivaloren {

// An empty file name is a mistake (an unset shell variable, say), never "no file".
inline const CLI::Validator NonEmptyFileName(
    [](std::string& text) { return text.empty() ? std::string("the file name is empty") : std::string(); },
    "");

}  // namespace tivaloren
