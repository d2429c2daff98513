// A machine's frame as a PNG of 256x192 8-bit RGB: the runner's --screenshot and the tools' pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tivaloren {

// Each returns an empty string on success, else why the picture could not be written.
std::string WriteScreenshot(std::FILE* out, const uint16_t* frame);
std::string WriteScreenshot(const std::string& path,
                            const uint16_t* frame);  // as an output file of the tools

}  // namespace tivaloren
