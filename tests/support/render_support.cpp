// POV-Ray run on a scene in a test's folder, and the PNG it writes read as
// linear colours through libpng's simplified API.
#include "render_support.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace testing_support {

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

namespace {

// libpng's whole read of an open file into `grey`; false where libpng gives
// up on it.
bool read_all(std::FILE* file, Grey16& grey) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  const bool grey16 =
      png_get_bit_depth(png, info) == 16 && png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY;
  if (grey16) {
    grey.width = static_cast<int>(png_get_image_width(png, info));
    grey.height = static_cast<int>(png_get_image_height(png, info));
    png_bytepp rows = png_get_rows(png, info);
    for (int row = 0; row < grey.height; ++row)
      for (int col = 0; col < grey.width; ++col)
        grey.values.push_back(rows[row][2 * col] << 8 | rows[row][2 * col + 1]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return grey16;
}

}  // namespace

Grey16 read_grey16_png(const std::string& path) {
  Grey16 grey;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    ADD_FAILURE() << path << ": cannot be opened";
    return grey;
  }
  if (!read_all(file, grey)) {
    ADD_FAILURE() << path << ": not a 16-bit greyscale PNG that libpng reads";
    grey = Grey16();
  }
  std::fclose(file);
  return grey;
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
