// The format an image's name asks for, and the writer of each.
#include "extensions/formats/height_image.h"

#include <cctype>

#include "converter/tga.h"
#include "platform/paths.h"

namespace {

// Only the text after the last dot of the bare name counts: "hill.v2.PNG" gives "png". A name with
// no dot, or with nothing after its last one, gives "".
std::string lower_extension(const std::string& name) {
  const std::string own = paths::name_of(name);
  const std::size_t dot = own.rfind('.');
  std::string extension = dot == std::string::npos ? "" : own.substr(dot + 1);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 127 would be where char is signed.
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

height_image::Format height_image::format_of(const std::string& name) {
  const std::string extension = lower_extension(name);
  if (extension == "png")
    return Format::png;
  if (extension == "pgm")
    return Format::pgm;
  if (extension == "r16" || extension == "raw")
    return Format::raw;
  return Format::tga;
}

bool height_image::names_another_format(const std::string& name) {
  const std::string extension = lower_extension(name);
  // format_of answers tga both for "tga" and for what it does not know, so "tga" is ruled out
  // first: "a.jpg" is true, "a.tga" and "a" are false.
  return !extension.empty() && extension != "tga" && format_of(name) == Format::tga;
}

std::string height_image::world_file_extension(const std::string& image) {
  // "raw" is left out on purpose of the result: it falls through to "wld" like an unknown
  // extension.
  static const char* const kExtensions[][2] = {
      {"tga", "tgw"}, {"png", "pgw"}, {"pgm", "pmw"}, {"r16", "r16w"}};
  const std::string extension = lower_extension(image);
  for (const auto& [own, world] : kExtensions)
    if (extension == own)
      return world;
  return "wld";
}

void height_image::write(Format format, ByteSink& sink, const HeightRows& heights) {
  switch (format) {
  case Format::png:
    write_png(sink, heights);
    return;
  case Format::pgm:
    write_pgm(sink, heights);
    return;
  case Format::raw:
    write_raw(sink, heights);
    return;
  case Format::tga:
    break;
  }
  tga::write(sink, heights);
}
