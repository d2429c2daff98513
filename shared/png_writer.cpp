#include "shared/png_writer.h"

#include <png.h>

#include <vector>

#include "tools/common/file_io.h"
#include "vdp/renderer.h"

namespace tivaloren {
namespace {

// A 5-bit channel widened so that 31 becomes 255 and 0 stays 0.
uint8_t Widen(unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }

std::vector<uint8_t> FrameAsRgb(const uint16_t* frame) {
  std::vector<uint8_t> rgb;
  rgb.reserve(FrameWidth * FrameHeight * 3);
  for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
    const uint16_t pixel = frame[i];
    rgb.push_back(Widen((pixel >> 10) & 31));
    rgb.push_back(Widen((pixel >> 5) & 31));
    rgb.push_back(Widen(pixel & 31));
  }
  return rgb;
}

}  // namespace

std::string WriteScreenshot(std::FILE* out, const uint16_t* frame) {
  std::vector<uint8_t> rgb = FrameAsRgb(frame);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = FrameWidth;
  image.height = FrameHeight;
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_stdio(&image, out, 0, rgb.data(), 0, nullptr) != 0) return {};
  return image.message[0] ? image.message : "cannot write the PNG data";
}

std::string WriteScreenshot(const std::string& path, const uint16_t* frame) {
  return file_io::WriteOutput(path, [frame](std::FILE* out) { return WriteScreenshot(out, frame); });
}

}  // namespace tivaloren
