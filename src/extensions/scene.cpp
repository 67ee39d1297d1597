// A scene of a converted quad: the filled surface and the mask it draws
// the quad from, and its text. Its numbers come first, then the body every
// scene shares. Each setting a user may change is declared only when it is not
// declared yet, so that POV-Ray's Declare=NAME=VALUE, or a scene that
// declares it and then includes this one, takes effect. Declared
// TerrainOnly, the scene declares Terrain and its numbers and adds nothing
// else to the picture.
#include "scene.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "KALVERON.h"
#include "diagnostics.h"
#include "paths.h"
#include "surface.h"

namespace {

using paths::name_of;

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

// The part of the scene after its numbers. Terrain's height field is the
// filled surface, one vertex a cell: columns west to east along x, rows
// south to north along z, the unit square scaled to the grid's metres. It
// is clipped by the mask as a second height field, stretched so tall that
// its inside is, at every height the terrain reaches, just where the mask
// is above one half: half a cell beyond each valid cell and no further.
constexpr char kSceneBody[] = R"(
// Where the two images are: TerrainFolder, by default the folder the scene
// was written in; when they are not there (the scene and its images have
// moved together), the folder POV-Ray runs in or its library path (+L).
#ifndef (TerrainFolder)
  #declare TerrainFolder = TerrainWrittenIn;
#end
#macro TerrainFile(Name)
  #if (file_exists(concat(TerrainFolder, Name))) concat(TerrainFolder, Name) #else Name #end
#end

#ifndef (Exaggeration)
  #declare Exaggeration = 1;  // 1: true proportions; more for steeper relief
#end
#ifndef (TopDown)
  #declare TopDown = 0;
#end

#declare TerrainWidth = max(TerrainCols - 1, 1) * TerrainCellX;  // metres, west to east
#declare TerrainDepth = max(TerrainRows - 1, 1) * TerrainCellY;  // metres, south to north
// Metres from the lowest to the highest elevation, exaggerated: the
// highest stands at 60000 / 65535 of the unit height field.
#declare TerrainHeight = (TerrainHighest - TerrainLowest) * Exaggeration;
#local Top = 60000 / 65535;
#local UnitHeight = max(TerrainHeight, 0.001) / Top;
// A height in metres as the unit height field has it, for colour maps: 0
// at the lowest elevation, 60000 / 65535 at the highest, and never beyond
// 0..1 (the lowest ground is met a hair below 0).
#declare TerrainLevel = function(Y) { min(max(Y / UnitHeight, 0), 1) }

#if (TopDown)
  // Grey by height, unlit: black at the lowest elevation, 0.92 at the highest.
  #local Surface = texture {
    pigment { function { TerrainLevel(y) } color_map { [0 color rgb 0] [1 color rgb 1] } }
    finish { ambient 1 diffuse 0 }
  }
#else
  #ifndef (TerrainTexture)
    #declare TerrainTexture = texture {
      pigment {
        function { TerrainLevel(y) }
        color_map {
          [0.0000     color rgb <0.18, 0.32, 0.45>]  // water, flat at the lowest
          [0.0004     color rgb <0.18, 0.32, 0.45>]  // elevation
          [0.0004     color rgb <0.20, 0.34, 0.12>]  // valley floor
          [0.35 * Top color rgb <0.36, 0.46, 0.18>]  // meadows
          [0.65 * Top color rgb <0.50, 0.40, 0.26>]  // bare slopes
          [0.88 * Top color rgb <0.62, 0.58, 0.54>]  // rock
          [1.00 * Top color rgb <0.95, 0.95, 0.97>]  // the summit
          [1.00       color rgb <0.95, 0.95, 0.97>]
        }
      }
      finish { ambient 0.12 diffuse 0.85 }
    }
  #end
  #local Surface = TerrainTexture;
#end

#declare Terrain = height_field {
  tga TerrainFile(TerrainSurface)
  smooth
  clipped_by {
    height_field { pgm TerrainFile(TerrainMask) scale <1, 1e6, 1> translate -0.5e6 * y }
  }
  scale <TerrainWidth, UnitHeight, TerrainDepth>
  texture { Surface }
}

#ifndef (TerrainOnly)
object { Terrain }

#if (TopDown)
// Straight from above, one cell's width of picture a cell whatever the
// picture's proportions: the quad's cells fill its width or its height,
// the rest is the dark blue of the void.
global_settings { ambient_light 1 }
background { color rgb <0, 0, 0.3> }
#local FrameX = TerrainCols * TerrainCellX;
#local FrameZ = TerrainRows * TerrainCellY;
#if (FrameX / FrameZ > image_width / image_height)
  #local FrameZ = FrameX * image_height / image_width;
#else
  #local FrameX = FrameZ * image_width / image_height;
#end
camera {
  orthographic
  location <TerrainWidth / 2, 2 * TerrainHeight + 1, TerrainDepth / 2>
  direction <0, -1, 0>
  up <0, 0, FrameZ>
  right <FrameX, 0, 0>
}
#else
#ifndef (SunAzimuth)
  #declare SunAzimuth = 240;  // degrees clockwise from north
#end
#ifndef (SunElevation)
  #declare SunElevation = 35;  // degrees above the horizon
#end

// From the south, high enough to look over the quad, low enough to see the
// sky above its far edge: its near corners and its far edge stay inside the
// picture.
#local Span = max(TerrainWidth, TerrainDepth);
#local Middle = <TerrainWidth / 2, 0, TerrainDepth / 2>;
#local Azimuth = radians(SunAzimuth);
#local Elevation = radians(SunElevation);
camera {
  location <TerrainWidth / 2, 0.2 * Span + TerrainHeight, TerrainDepth / 2 - 1.3 * Span>
  look_at <TerrainWidth / 2, 0.3 * TerrainHeight, TerrainDepth / 2>
  right x * image_width / image_height
  angle 54
}

light_source {
  Middle + 10 * Span * <sin(Azimuth) * cos(Elevation), sin(Elevation),
                        cos(Azimuth) * cos(Elevation)>
  color rgb <1.0, 0.95, 0.85>
  parallel
  point_at Middle
}

// The ground the quad stands on, a little below its lowest elevation.
plane {
  y, -0.01 * Span
  pigment { color rgb <0.34, 0.33, 0.30> }
  finish { ambient 0.15 diffuse 0.6 }
}

sky_sphere {
  pigment {
    gradient y
    color_map {
      [0.0 color rgb <0.80, 0.86, 0.95>]
      [0.4 color rgb <0.35, 0.55, 0.85>]
      [1.0 color rgb <0.20, 0.35, 0.70>]
    }
  }
}
#end
#end
)";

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
  files::OutputFile file;
  if (!file.open(path.c_str())) {
    diagnostics::error("%s: the scene cannot be written (%s)", path.c_str(),
                       files::open_failure(file.open_error()).c_str());
    return false;
  }
  file.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  if (!file.close()) {
    diagnostics::error("%s: the scene could not be written completely (%s)", path.c_str(),
                       std::strerror(file.write_error()));
    return false;
  }
  return true;
}

// The filled surface, through the converter's own TGA writer.
bool write_surface(kalveron& conversion, const surface::Heights& heights, const std::string& path) {
  std::vector<std::uint16_t> cells = surface::filled(heights);
  std::vector<std::uint16_t*> rows(static_cast<std::size_t>(heights.row_count) + 1);
  for (int i = 0; i < heights.row_count; ++i)
    rows[i] = cells.data() + static_cast<std::size_t>(i) * heights.cols;
  files::OutputFile file;
  if (!file.open(path.c_str())) {
    diagnostics::error("%s: the scene cannot be written (%s)", path.c_str(),
                       files::open_failure(file.open_error()).c_str());
    return false;
  }
  conversion.WriteHeaderData(file, conversion.nrows, conversion.ncols);
  conversion.Write_to_File(file, conversion.nrows, conversion.ncols, rows.data());
  if (!file.close()) {
    diagnostics::error("%s: the scene could not be written completely (%s)", path.c_str(),
                       std::strerror(file.write_error()));
    return false;
  }
  return true;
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

// The scene's opening comment and numbers; each {name} stands for a value.
constexpr char kSceneHead[] = R"(// The quad of {tga} as a landscape, seen from the south:
//
//   povray +I{scene} +O{picture} +W960 +H540 +A -D
//
// It is drawn from {surface} (the heights of the TGA, each void cell
// filled from the nearest valid one) and {mask} (the valid cells),
// kept beside this scene.
//
// Settings, on POV-Ray's command line as Declare=NAME=VALUE:
//   Exaggeration=2    relief twice as steep as life (1: true proportions)
//   TopDown=1         straight from above, a grey map of the heights, undistorted
//                     at any size (+W{cols} +H{rows}: one pixel a cell)
//   SunAzimuth=200    where the sun stands, degrees clockwise from north (240)
//   SunElevation=20   its height, degrees above the horizon (35)
// The same declared in a scene of your own, and there also:
//   #declare TerrainOnly = 1;  // then #include "{scene}": Terrain and its
//                              // numbers only, no camera, light, sky or ground
//   #declare TerrainTexture = texture { ... }  // in metres, y = 0 the lowest
//   #declare TerrainFolder = "quads/";  // where the two images are, when not
//                                       // where the scene was written
//
// Terrain is in metres: x east, z north, y up, the south-west cell at the
// origin, y = 0 at the lowest elevation.
#version 3.7;
#ifndef (TerrainOnly)
global_settings { assumed_gamma 1.0 }
#end

#declare TerrainRows = {rows};  // "nrows is:", south to north
#declare TerrainCols = {cols};  // "ncols is:", west to east
#declare TerrainCellX = {cell_x};  // metres from one column to the next ({cell_from})
#declare TerrainCellY = {cell_y};  // metres from one row to the next
#declare TerrainLowest = {lowest};  // metres, "min_elevation is:"{lowest_in_feet}
#declare TerrainHighest = {highest};  // metres, "max_elevation is:"{highest_in_feet}
#declare TerrainSurface = {surface_literal};
#declare TerrainMask = {mask_literal};
#declare TerrainWrittenIn = {folder_literal};
{placement})";

// Where the quad lies, when it can be placed.
constexpr char kPlacement[] = R"(
// Where it lies: the south-west cell, at x = 0 and z = 0, in UTM metres.
#declare TerrainZone = "{zone}";  // UTM zone, datum {datum}
#declare TerrainEasting = {easting};
#declare TerrainNorthing = {northing};
)";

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

std::string scene_head(const kalveron& conversion, const scene::Files& files,
                       const scene::Setting& setting) {
  const bool ten_metre = conversion.float_array != nullptr;
  const bool from_iref = setting.cell_x > 0 && setting.cell_y > 0;
  const double usual = ten_metre ? 10 : 30;
  const double lowest = ten_metre ? conversion.min_float_elevation : conversion.min_elevation;
  const double highest = ten_metre ? conversion.max_float_elevation : conversion.max_elevation;
  const double metres = setting.metres_per_unit;
  const bool feet = metres != 1;
  const std::string scene = name_of(files.scene);
  // The south-west cell lies the rows below the top-left one south of it.
  const double south_west_northing =
      setting.northing - (from_iref ? setting.cell_y : usual) * (conversion.nrows - 1);
  return filled_in(
      kSceneHead,
      {{"tga", in_a_comment(name_of(conversion.output_name))},
       {"scene", scene},
       {"picture", scene.substr(0, scene.rfind('.')) + ".png"},
       {"surface", name_of(files.surface)},
       {"mask", name_of(files.mask)},
       {"rows", std::to_string(conversion.nrows)},
       {"cols", std::to_string(conversion.ncols)},
       {"cell_x", number("%.6g", from_iref ? setting.cell_x : usual)},
       {"cell_y", number("%.6g", from_iref ? setting.cell_y : usual)},
       {"cell_from", from_iref   ? "the transfer's IREF module"
                     : ten_metre ? "a 10 m quad"
                                 : "a 30 m quad"},
       {"lowest", number("%.2f", lowest * metres)},
       {"highest", number("%.2f", highest * metres)},
       {"lowest_in_feet", feet ? number(", %.2f ft", lowest) : ""},
       {"highest_in_feet", feet ? number(", %.2f ft", highest) : ""},
       {"surface_literal", string_literal(name_of(files.surface))},
       {"mask_literal", string_literal(name_of(files.mask))},
       {"folder_literal", string_literal(folder_literal(files.scene))},
       {"placement",
        setting.placed ? filled_in(kPlacement, {{"zone", printable(setting.zone)},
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

bool scene::write(kalveron& conversion, const std::string& scene, const Setting& setting) {
  const Files files = files_of(scene);
  if (folder_literal(scene).empty() && !files::absolute_folder(scene).empty())
    diagnostics::note("%s: POV-Ray cannot read the name of the folder it is written in (a letter "
                      "beyond ASCII in it): the scene finds its images when POV-Ray runs in that "
                      "folder",
                      scene.c_str());
  const int rows = conversion.nrows > 0 ? conversion.nrows : 0;
  const int cols = conversion.ncols > 0 ? conversion.ncols : 0;
  // A 30 m quad's elevations tell its void and its lowest ground apart.
  const surface::Heights heights{conversion.processed_array, rows, cols, conversion.raw_array};
  return write_surface(conversion, heights, files.surface) &&
         write_text(files.mask, surface::mask_pgm(heights)) &&
         write_text(files.scene, scene_head(conversion, files, setting) + kSceneBody);
}
