// A scene of a converted quad: the filled surface and the mask it draws
// the quad from, and its text. Its numbers come first, then the body every
// scene shares. Each setting a user may change is declared only when it is not
// declared yet, so that POV-Ray's Declare=NAME=VALUE, or a scene that
// declares it and then includes this one, takes effect. Declared
// TerrainOnly, the scene declares Terrain and its numbers and adds nothing
// else to the picture.
#include "extensions/scene.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/tga.h"
#include "extensions/outputs.h"
#include "extensions/scene_shape.h"
#include "extensions/scene_text.h"
#include "extensions/surface.h"
#include "platform/diagnostics.h"
#include "platform/paths.h"

namespace {

using paths::name_of;
using scene_shape::Shape;
using scene_shape::shape_of;
using scene_text::kGeographicPlacement;
using scene_text::kPlacement;
using scene_text::kSceneBody;
using scene_text::kSceneHead;

// A POV-Ray string literal of `text`.
std::string string_literal(const std::string& text) {
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

}  // namespace

scene::Files scene::files_of(const std::string& scene) {
  const std::size_t dot = scene.rfind('.');
  const std::size_t slash = paths::last_separator(scene);
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string base = has_extension ? scene.substr(0, dot) : scene;
  return {scene, base + "-surface.tga", base + "-mask.pgm"};
}

namespace {

bool write_text(const std::string& path, const std::string& text) {
  return outputs::write_file(path, outputs::Reported::as_scene, [&](ByteSink& sink) {
    sink.put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  });
}

// The filled surface, a TGA as the image is.
bool write_surface(const surface::Heights& heights, const std::string& path) {
  std::vector<std::uint16_t> cells = surface::filled(heights);
  std::vector<const std::uint16_t*> rows(static_cast<std::size_t>(heights.row_count) + 1);
  for (int i = 0; i < heights.row_count; ++i)
    rows[i] = cells.data() + static_cast<std::size_t>(i) * heights.cols;
  return outputs::write_file(path, outputs::Reported::as_scene, [&](ByteSink& sink) {
    tga::write(sink, HeightRows{rows.data(), heights.row_count, heights.cols});
  });
}

// The folder the scene is written in, ending in a separator, as the scene
// names it to find its images; "" (the images are looked for where POV-Ray
// runs) when a character in it would not survive in a scene's string.
std::string folder_literal(const std::string& scene) {
  std::string folder = files::absolute_folder(scene);
  for (char c : folder)
    if (c < 0x20 || c > 0x7E)
      return "";
  if (!folder.empty())
    folder = paths::in_folder(folder, "");  // ends in a separator
  return folder;
}

// A name as a comment of the scene can hold it: no line break or other
// control character ends the comment early.
std::string in_a_comment(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  return text;
}

// A module's text as a scene can hold it: printable characters other than
// quotes and backslashes, at most 20 of them.
std::string printable(const std::string& text) {
  std::string shown;
  for (char c : text)
    if (c >= ' ' && c <= '~' && c != '"' && c != '\\' && shown.size() < 20)
      shown += c;
  return shown;
}

std::string number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// `text` with each {name} replaced by its value, in one pass over the text,
// so that a value is never read for marks itself.
std::string filled_in(std::string_view text,
                      std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t open; (open = text.find('{', at)) != std::string_view::npos;) {
    out += text.substr(at, open - at);
    const std::size_t close = text.find('}', open);
    const std::string_view name =
        close == std::string_view::npos ? "" : text.substr(open + 1, close - open - 1);
    const auto value = std::find_if(values.begin(), values.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (value == values.end()) {
      out += '{';  // a brace of the scene's own text
      at = open + 1;
    } else {
      out += value->second;
      at = close + 1;
    }
  }
  return out += text.substr(at);
}

// The exaggeration that shows the relief of a quad: about 15 % of its
// extent, from 1 (true proportions) to 5, to a half.
double exaggeration_for(double relief_metres, double extent_metres) {
  if (!(relief_metres > 0))
    return 1;
  const double wanted = 0.15 * extent_metres / relief_metres;
  return std::clamp(std::round(2 * wanted) / 2, 1.0, 5.0);
}

std::string scene_head(const scene::Drawn& drawn, const scene::Files& files,
                       const scene::Setting& setting, const Shape& shape) {
  const bool ten_metre = drawn.single_precision;
  const bool from_iref = setting.cell_x > 0 && setting.cell_y > 0;
  const double usual = ten_metre ? 10 : 30;
  const double lowest = drawn.lowest, highest = drawn.highest;
  const int rows = drawn.heights.row_count, cols = drawn.heights.cols;
  const double metres = setting.metres_per_unit;
  const bool feet = metres != 1;
  const std::string scene = name_of(files.scene);
  const double cell_x = from_iref ? setting.cell_x : usual;
  const double cell_y = from_iref ? setting.cell_y : usual;
  std::string frame;
  std::size_t frame_count = 0;
  for (const std::vector<Shape::Point>* points : {&shape.outline, &shape.peaks, &shape.edges}) {
    for (const Shape::Point& point : *points) {
      frame += (frame.empty() ? "  " : ",\n  ") + number("<%.1f, ", point.x * cell_x) +
               number("%.4f, ", point.y / 60000) + number("%.1f>", point.z * cell_y);
      ++frame_count;
    }
  }
  const double relief = (highest - lowest) * metres;
  // The quad's size, as the side of a square of its area: a long strip is
  // as wide as its narrow side shows it.
  const double extent = std::sqrt(std::max(cols - 1, 1) * cell_x * std::max(rows - 1, 1) * cell_y);
  // The south-west cell lies the rows below the top-left one south of it.
  const double south_west_northing =
      setting.northing - (from_iref ? setting.cell_y : usual) * (rows - 1);
  return filled_in(
      kSceneHead,
      {{"tga", in_a_comment(name_of(drawn.image))},
       {"scene", scene},
       {"picture", scene.substr(0, scene.rfind('.')) + ".png"},
       {"surface", name_of(files.surface)},
       {"mask", name_of(files.mask)},
       {"rows", std::to_string(rows)},
       {"cols", std::to_string(cols)},
       {"cell_x", number("%.6g", from_iref ? setting.cell_x : usual)},
       {"cell_y", number("%.6g", from_iref ? setting.cell_y : usual)},
       {"cell_from", !setting.cell_from.empty() ? setting.cell_from
                     : from_iref                ? "the transfer's IREF module"
                     : ten_metre                ? "a 10 m quad"
                                                : "a 30 m quad"},
       {"lowest", number("%.2f", lowest * metres)},
       {"highest", number("%.2f", highest * metres)},
       {"lowest_in_feet", feet ? number(", %.2f ft", lowest) : ""},
       {"highest_in_feet", feet ? number(", %.2f ft", highest) : ""},
       {"surface_literal", string_literal(name_of(files.surface))},
       {"mask_literal", string_literal(name_of(files.mask))},
       {"folder_literal", string_literal(folder_literal(files.scene))},
       {"whole", shape.whole ? "1" : "0"},
       {"flat", shape.flat ? "1" : "0"},
       {"exaggeration", number("%g", exaggeration_for(relief, extent))},
       {"water", shape.water
                     ? "\n#declare TerrainWater = " + number("%.6f", shape.water_height / 60000.0) +
                           ";  // the lake's level, a share of the relief"
                     : ""},
       {"frame_count", std::to_string(frame_count)},
       {"hulled", std::to_string(shape.outline.size() + shape.peaks.size())},
       {"frame", frame},
       {"placement",
        setting.geographic
            ? filled_in(kGeographicPlacement, {{"latitude", number("%.6f", setting.latitude)},
                                               {"datum", printable(setting.datum)},
                                               {"longitude", number("%.6f", setting.longitude)}})
        : setting.placed
            ? filled_in(kPlacement, {{"zone", printable(setting.zone)},
                                     {"datum", printable(setting.datum)},
                                     {"easting", number("%.2f", setting.easting)},
                                     {"northing", number("%.2f", south_west_northing)}})
            : ""}});
}

}  // namespace

bool scene::name_is_readable(const std::string& scene) {
  for (char c : name_of(scene)) {
    if (c < 0x20 || c > 0x7E) {
      diagnostics::error("%s: POV-Ray cannot read a scene whose name holds a character beyond "
                         "printable ASCII; nothing was written",
                         scene.c_str());
      return false;
    }
  }
  return true;
}

bool scene::write(const Drawn& drawn, const std::string& scene, const Setting& setting) {
  const Files files = files_of(scene);
  if (folder_literal(scene).empty() && !files::absolute_folder(scene).empty())
    diagnostics::note("%s: POV-Ray cannot read the name of the folder it is written in (a letter "
                      "beyond ASCII in it): the scene finds its images when POV-Ray runs in that "
                      "folder",
                      scene.c_str());
  // A 30 m quad's elevations tell its void and its lowest ground apart.
  const surface::Heights heights{drawn.heights.rows, drawn.heights.row_count, drawn.heights.cols,
                                 drawn.elevations16};
  if (!heights.any_valid()) {
    diagnostics::error("%s: no cell holds a valid elevation, and a scene of none draws nothing; "
                       "nothing was written",
                       scene.c_str());
    return false;
  }
  const Shape shape = shape_of(heights, setting.lowest_clamped);
  return write_surface(heights, files.surface) &&
         outputs::write_file(files.mask, outputs::Reported::as_scene,
                             [&](ByteSink& sink) { surface::write_mask(sink, heights); }) &&
         write_text(files.scene, scene_head(drawn, files, setting, shape) + kSceneBody);
}
