// palette-swatches DIR: writes DIR/0.png to DIR/15.png, each a frame filled with one colour code of
// the palette and saved as the runner's screenshot saves a frame, so the swatches in the machine
// reference show exactly the colours a program gets.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/png_writer.h"
#include "vdp/renderer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: palette-swatches DIR (the folder that receives 0.png to 15.png)\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::vector<uint16_t> frame(tivaloren::FrameWidth * tivaloren::FrameHeight);
  for (int code = 0; code < 16; ++code) {
    std::fill(frame.begin(), frame.end(), tivaloren::Palette[code]);
    const std::string path = (folder / (std::to_string(code) + ".png")).string();
    if (const std::string problem = tivaloren::WriteScreenshot(path, frame.data()); !problem.empty()) {
      std::fprintf(stderr, "palette-swatches: cannot write %s: %s (does the folder exist?)\n", path.c_str(),
                   problem.c_str());
      return 1;
    }
  }
  return 0;
}
