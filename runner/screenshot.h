// The --screenshot PNG: the FrameBuffer as 256x192 8-bit RGB.
#pragma once

#include <cstdio>
#include <string>

namespace tivaloren::runner {

// Each returns an empty string on success, else why the picture could not be written.
std::string WriteScreenshot(std::FILE* out);
std::string WriteScreenshot(const std::string& path);  // as an output file of the tools

}  // namespace tivaloren::runner
