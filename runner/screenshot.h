// The --screenshot PNG: a machine's frame as 256x192 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>

namespace tivaloren::runner {

// Returns an empty string on success, else why the file could not be written.
std::string WriteScreenshot(const std::string& path, const uint16_t* frame);

}  // namespace tivaloren::runner
