// A POV-Ray scene for a converted quad, ready for `povray SCENE`: the height
// field at its true proportions (columns and rows times the cell size, the
// vertical scale from the elevation range), the void border dropped out, a
// camera that frames the whole quad from the south, sun and sky, colours by
// height. Declaring TopDown on POV-Ray's command line (Declare=TopDown=1)
// shows it instead from straight above through an orthographic camera that
// frames exactly the quad, each point grey by its height: a map that can be
// laid over the grid.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KALVERON.h"
#include "diagnostics.h"

namespace {

// A POV-Ray string literal naming `path`: the TGA's full path, so that the
// scene renders from any folder (POV-Ray looks for files in the folder it
// runs in, not in the scene's).
std::string string_literal(const char* path) {
  char resolved[PATH_MAX];
  const char* name = ::realpath(path, resolved) ? resolved : path;
  std::string literal = "\"";
  for (const char* c = name; *c; ++c) {
    if (*c == '"' || *c == '\\')
      literal += '\\';
    literal += *c;
  }
  return literal + "\"";
}

// The part of the scene after its numbers.
constexpr char kSceneBody[] = R"(#declare Width = Cols * CellX;
#declare Depth = Rows * CellY;
#declare Top = 60000 / 65535;  // the highest elevation's height in the unit height field
#declare Height = max(ElevationRange, 1) / Top * Exaggeration;

// The height field fills the unit square: columns run west to east along x,
// rows south to north along z. Void cells are black, height 0: below the
// water level they are not drawn, and the quad ends at its ragged border.
height_field {
  tga Image
  smooth
  water_level 0.5 / 65535
#ifdef (TopDown)
  pigment { gradient y color_map { [0 color rgb 0] [1 color rgb 1] } }
  finish { ambient 1 diffuse 0 }
#else
  texture {
    pigment {
      gradient y
      color_map {
        [0.00       color rgb <0.20, 0.34, 0.12>]  // valley floor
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
  scale <Width, Height, Depth>
}

#ifdef (TopDown)
global_settings { ambient_light 1 }
camera {
  orthographic
  location <Width / 2, 2 * Height + 1, Depth / 2>
  direction <0, -1, 0>
  up <0, 0, Depth>
  right <Width, 0, 0>
}
#else
// From the south, high enough to look over the quad: its near corners and
// its far edge stay inside the picture.
#declare Span = max(Width, Depth);
camera {
  location <Width / 2, 0.5 * Span + Height, -0.8 * Span>
  look_at <Width / 2, 0, 0.45 * Depth>
  right x * image_width / image_height
  angle 56
}

light_source { <-1.5 * Span, 1.2 * Span, -0.8 * Span> color rgb <1.0, 0.95, 0.85> }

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
)";

}  // namespace

void kalveron::write_scene(const std::string& scene, double cell_x, double cell_y) {
  const bool ten_metre = float_array != nullptr;
  const double usual = ten_metre ? 10 : 30;
  const bool from_iref = cell_x > 0 && cell_y > 0;
  if (!from_iref)
    cell_x = cell_y = usual;
  const double range = ten_metre ? static_cast<double>(max_float_elevation) - min_float_elevation
                                 : static_cast<double>(elevrange);

  std::FILE* file = std::fopen(scene.c_str(), "w");
  if (!file) {
    diagnostics::error("%s: the scene cannot be written (%s)", scene.c_str(), std::strerror(errno));
    return;
  }
  std::fprintf(file,
               "// The quad in %s as a landscape, seen from the south:\n"
               "//\n"
               "//   povray +I%s +O%s.png +W960 +H540 +A -D\n"
               "//\n"
               "// Declare=TopDown=1 shows it from straight above, a grey map of its heights\n"
               "// (+W%d +H%d: one pixel a cell).\n"
               "#version 3.7;\n"
               "global_settings { assumed_gamma 1.0 }\n"
               "\n"
               "#declare Image = %s;\n"
               "#declare Rows = %d;             // \"nrows is:\"\n"
               "#declare Cols = %d;             // \"ncols is:\"\n"
               "#declare CellX = %.6g;           // metres from one column to the next (%s)\n"
               "#declare CellY = %.6g;           // metres from one row to the next\n"
               "#declare ElevationRange = %.2f;  // \"elevrange is:\", metres\n"
               "#declare Exaggeration = 1;      // 1: true proportions; more for steeper relief\n"
               "\n",
               output_name, scene.c_str(), scene.substr(0, scene.rfind(".pov")).c_str(), ncols,
               nrows, string_literal(output_name).c_str(), nrows, ncols, cell_x,
               from_iref   ? "the transfer's IREF module"
               : ten_metre ? "a 10 m quad"
                           : "a 30 m quad",
               cell_y, range);
  std::fputs(kSceneBody, file);
  const bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !written)
    diagnostics::error("%s: the scene could not be written completely (%s)", scene.c_str(),
                       std::strerror(errno));
}
