// png_compare GOLDEN.png ACTUAL.png: exit 0 when both hold the same RGB pixels, else 1 with the
// number of differing pixels and the first of them. The ROM tests compare screenshots with it.
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<unsigned char> rgb;
};

bool Read(const char* path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_compare GOLDEN.png ACTUAL.png\n");
    return 2;
  }
  Picture golden, actual;
  for (auto [path, picture] : {std::pair{argv[1], &golden}, std::pair{argv[2], &actual}}) {
    if (!Read(path, *picture)) {
      std::printf("cannot read %s\n", path);
      return 1;
    }
  }
  if (golden.width != actual.width || golden.height != actual.height) {
    std::printf("size %ux%u, golden %ux%u\n", actual.width, actual.height, golden.width, golden.height);
    return 1;
  }
  long differing = 0;
  long first = -1;
  for (size_t i = 0; i < golden.rgb.size(); i += 3) {
    if (golden.rgb[i] == actual.rgb[i] && golden.rgb[i + 1] == actual.rgb[i + 1] &&
        golden.rgb[i + 2] == actual.rgb[i + 2]) {
      continue;
    }
    if (first < 0) first = static_cast<long>(i / 3);
    ++differing;
  }
  if (differing == 0) return 0;
  std::printf("%ld pixels differ from the golden picture, the first at x %ld, y %ld\n", differing,
              first % static_cast<long>(golden.width), first / static_cast<long>(golden.width));
  return 1;
}
