// POV-Ray run on a scene in a test's folder, and the PNG it writes read as
// linear colours through libpng's simplified API.
#include "render_support.h"

#include <png.h>

#include <fstream>
#include <iterator>

namespace testing_support {

std::string source_file(const std::string& name) {
  return std::string(KALVERON_SOURCE_DIR) + "/" + name;
}

std::string read_source(const std::string& name) {
  std::ifstream file(source_file(name), std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << name;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

Picture read_png(const std::string& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  image.format = PNG_FORMAT_LINEAR_RGB;
  std::vector<png_uint_16> pixels(PNG_IMAGE_SIZE(image) / sizeof(png_uint_16));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  for (png_uint_16 p : pixels)
    picture.rgb.push_back(p / 65535.0);
  // Linear grey by the weights libpng uses for its own grey conversion.
  for (std::size_t k = 0; k + 2 < picture.rgb.size(); k += 3)
    picture.grey.push_back(0.2126 * picture.rgb[k] + 0.7152 * picture.rgb[k + 1] +
                           0.0722 * picture.rgb[k + 2]);
  return picture;
}

RunResult render(const TempDir& dir, const std::string& scene, const std::string& png, int width,
                 int height, bool antialias, const std::vector<std::string>& more) {
  std::vector<std::string> command = {POVRAY_EXE,
                                      "+I" + scene,
                                      "+O" + png,
                                      "+W" + std::to_string(width),
                                      "+H" + std::to_string(height),
                                      antialias ? "+A" : "-A",
                                      "-D",
                                      "-V",
                                      "+FN8"};
  command.insert(command.end(), more.begin(), more.end());
  return run_process(dir.path(), command, "", 120000);
}

}  // namespace testing_support
