// The --screenshot PNG: the FrameBuffer as 256x192 8-bit RGB.
#pragma once

#include <string>

namespace tivaloren::runner {

// Returns an empty string on success, else why the file could not be written.
std::string WriteScreenshot(const std::string& path);

}  // namespace tivaloren::runner
