// Where the whole lies and what its scene takes from its quads: the first
// quad's placement less its offset in the whole; the cell sizes and the
// place of an SDTS transfer's scene, of tiles at their middle latitude, of
// DEMs in UTM or in arc-seconds.
#include "extensions/mosaic_setting.h"

#include <algorithm>
#include <vector>

#include "extensions/inputs/srtm.h"
#include "extensions/inputs/usgs_dem.h"
#include "extensions/named_conversion.h"

namespace {

using mosaic_quad::is_geographic;
using mosaic_quad::Quad;

// The scene of tiles: its south-west cell on the southern and western
// corner among them, its cells' sizes at the whole's middle latitude.
scene::Setting tiles_setting(const std::vector<Quad>& quads, long rows) {
  srtm::Corner south_west = quads[0].tile->corner;
  for (const Quad& quad : quads) {
    south_west.latitude = std::min(south_west.latitude, quad.tile->corner.latitude);
    south_west.longitude = std::min(south_west.longitude, quad.tile->corner.longitude);
  }
  const double degrees = static_cast<double>(rows - 1) / (quads[0].tile->size - 1);
  return srtm::scene_setting(quads[0].tile->arc_seconds, south_west,
                             south_west.latitude + degrees / 2);
}

// The scene of DEMs: a geographic whole's from its north-west cell, the
// first quad's else (placed below by its offset).
scene::Setting dems_setting(const std::vector<Quad>& quads, long rows, long cols) {
  if (!is_geographic(quads[0]))
    return usgs_dem::scene_setting(*quads[0].dem);
  usgs_dem::Dem whole;
  const usgs_dem::Dem& first = *quads[0].dem;
  whole.system = first.system;
  whole.ground_unit = first.ground_unit;
  whole.elevation_unit = first.elevation_unit;
  whole.datum = first.datum;
  whole.dx = first.dx;
  whole.dy = first.dy;
  whole.rows = static_cast<int>(rows);
  whole.cols = static_cast<int>(cols);
  whole.west = first.west - quads[0].col * first.dx;
  whole.north = first.north + quads[0].row * first.dy;
  return usgs_dem::scene_setting(whole);
}

}  // namespace

transfer::Place mosaic_setting::place_of_whole(const std::vector<Quad>& quads) {
  transfer::Place place = quads[0].place;
  place.easting -= quads[0].col * place.cell_x;
  place.northing += quads[0].row * place.cell_y;
  return place;
}

scene::Setting mosaic_setting::scene_setting(const std::vector<Quad>& quads, long rows, long cols,
                                             const transfer::Place& place) {
  if (!quads[0].tile && !quads[0].dem)
    return named_conversion::scene_setting(quads[0].modules, quads[0].placed ? &place : nullptr);
  if (quads[0].tile)
    return tiles_setting(quads, rows);
  scene::Setting setting = dems_setting(quads, rows, cols);
  if (!is_geographic(quads[0])) {
    // The whole's top-left cell lies where the first quad's does, less its
    // offset in the whole (a geographic whole's is its own already).
    setting.easting -= quads[0].col * quads[0].place.cell_x;
    setting.northing += quads[0].row * quads[0].place.cell_y;
  }
  return setting;
}
