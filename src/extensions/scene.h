// A POV-Ray scene of a converted quad, written beside its TGA after the
// conversion: the scene file and the two images it draws the quad from
// (surface.h). The scene declares the landscape once, as the object Terrain
// in metres, and places it under a sky, on a ground, lit by the sun; a
// scene of the user's own can include it for Terrain alone.
#ifndef KALVERON_SCENE_H
#define KALVERON_SCENE_H

#include <string>

class kalveron;

namespace scene {

// What the scene needs to know beyond the converted grid.
struct Setting {
  // Metres from one column, and one row, to the next; 0: the usual 30 m of
  // a quad of 16-bit values, 10 m of one of single-precision values.
  double cell_x = 0, cell_y = 0;
  // Metres in one unit of the elevations: 1, or 0.3048 for feet.
  double metres_per_unit = 1;
  // Where the quad lies, when it can be placed: the UTM zone and datum and
  // the easting and northing of its top-left cell.
  bool placed = false;
  std::string zone, datum;
  double easting = 0, northing = 0;
  // A range given took elevations below it to its low end: the lowest
  // ground is that end, no lake.
  bool lowest_clamped = false;
};

// The files a scene named `scene` is written to: the scene itself and, in
// the same folder, the filled surface and the mask ("quad.pov",
// "quad-surface.tga", "quad-mask.pgm").
struct Files {
  std::string scene, surface, mask;
};
Files files_of(const std::string& scene);

// Whether POV-Ray can read the scene's own name and those of its images:
// printable ASCII only. Reported when not.
bool name_is_readable(const std::string& scene);

// Writes the scene of the quad `conversion` has converted into its TGA.
// A file that cannot be written is reported; false then.
bool write(kalveron& conversion, const std::string& scene, const Setting& setting);

}  // namespace scene

#endif
