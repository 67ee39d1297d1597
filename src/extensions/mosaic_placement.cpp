// Where the quads of a mosaic lie: SDTS transfers by their raster
// definitions and spatial references, SRTM tiles by their corners, USGS DEMs
// by their A records and profiles; and their offsets in the whole.
#include "extensions/mosaic_quad.h"

#include <algorithm>
#include <cmath>

#include "extensions/world_file.h"
#include "platform/diagnostics.h"

using mosaic_quad::is_geographic;
using mosaic_quad::kLargestSide;
using mosaic_quad::Quad;
using mosaic_quad::unit_of;

namespace {

// Whether two zones are one, however each is written ("12", "012").
bool same_zone(const std::string& a, const std::string& b) {
  const auto number = [](const std::string& zone) {
    const std::size_t first = zone.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : zone.substr(first);
  };
  return number(a) == number(b);
}

// Whole cells apart, and no further than an image is wide.
bool whole_cells(double metres, double cell, long& cells) {
  const double exact = metres / cell;
  if (!(std::fabs(exact) <= kLargestSide))
    return false;
  cells = std::lround(exact);
  return std::fabs(exact - static_cast<double>(cells)) < 1e-6;
}

// The quads' offsets in the grid of the whole, from where each lies; false
// (reported) when they cannot share one grid.
bool fit_whole(std::vector<Quad>& quads, long& rows, long& cols);

// Tiles placed by their corners: a degree is one cell less than a tile's
// side, for neighbours share their edge row and column.
bool place_tiles(std::vector<Quad>& quads, long& rows, long& cols) {
  const srtm::Tile& first = *quads[0].tile;
  for (Quad& quad : quads) {
    const srtm::Tile& tile = *quad.tile;
    if (tile.arc_seconds != first.arc_seconds) {
      diagnostics::error("%s and %s: tiles of %d and of %d arc-seconds; a mosaic has one cell "
                         "size",
                         quads[0].transfer.c_str(), quad.transfer.c_str(), first.arc_seconds,
                         tile.arc_seconds);
      return false;
    }
    const long degree = tile.size - 1;
    quad.col = (tile.corner.longitude - first.corner.longitude) * degree;
    quad.row = (first.corner.latitude - tile.corner.latitude) * degree;
  }
  return fit_whole(quads, rows, cols);
}

// Geographic DEMs placed by their arc-seconds: of one datum and resolution,
// whole cells apart; never with UTM quads.
bool place_geographic(std::vector<Quad>& quads, long& rows, long& cols) {
  const Quad& first = quads[0];
  for (Quad& quad : quads) {
    const char* named = quad.transfer.c_str();
    if (is_geographic(quad) != is_geographic(first)) {
      const char* kinds[] = {"UTM", "latitude and longitude"};
      diagnostics::error("%s and %s: a quad in %s and one in %s; a mosaic lies in one",
                         first.transfer.c_str(), named, kinds[is_geographic(first)],
                         kinds[is_geographic(quad)]);
      return false;
    }
    const usgs_dem::Dem& a = *first.dem;
    const usgs_dem::Dem& b = *quad.dem;
    if (a.datum != b.datum) {
      diagnostics::error("%s and %s: datums %s and %s; a mosaic lies in one",
                         first.transfer.c_str(), named,
                         transfer::datum_name(usgs_dem::datum_code(a.datum)).c_str(),
                         transfer::datum_name(usgs_dem::datum_code(b.datum)).c_str());
      return false;
    }
    if (a.dx != b.dx || a.dy != b.dy) {
      diagnostics::error("%s and %s: cells of %g x %g and of %g x %g arc-seconds; a mosaic has one "
                         "size",
                         first.transfer.c_str(), named, a.dx, a.dy, b.dx, b.dy);
      return false;
    }
    if (unit_of(quad.unit) != unit_of(first.unit)) {
      diagnostics::error("%s and %s: elevations in %s and in %s", first.transfer.c_str(), named,
                         unit_of(first.unit).c_str(), unit_of(quad.unit).c_str());
      return false;
    }
    if (!whole_cells(b.west - a.west, a.dx, quad.col) ||
        !whole_cells(a.north - b.north, a.dy, quad.row)) {
      diagnostics::error("%s and %s: %g arc-seconds east and %g north of each other, not whole "
                         "cells apart or further than an image is wide",
                         first.transfer.c_str(), named, b.west - a.west, b.north - a.north);
      return false;
    }
  }
  return fit_whole(quads, rows, cols);
}

// The grid of the whole, from the quads' offsets from the first: each
// offset made one in the whole; false (reported) when the whole is larger
// than an image or mostly void.
bool fit_whole(std::vector<Quad>& quads, long& rows, long& cols) {
  const Quad& first = quads[0];
  long top = 0, left = 0, bottom = 0, right = 0;
  for (const Quad& quad : quads) {
    top = std::min(top, quad.row);
    left = std::min(left, quad.col);
    bottom = std::max(bottom, quad.row + quad.rows);
    right = std::max(right, quad.col + quad.cols);
  }
  for (Quad& quad : quads) {
    quad.row -= top;
    quad.col -= left;
  }
  rows = bottom - top;
  cols = right - left;
  if (rows > kLargestSide || cols > kLargestSide) {
    diagnostics::error("%s ... %s: a mosaic of %ld rows and %ld columns, more than an image holds "
                       "(32767)",
                       first.transfer.c_str(), quads.back().transfer.c_str(), rows, cols);
    return false;
  }
  // Neighbours cover most of their mosaic; quads far apart would make an
  // image of little else but void.
  double cells = 0;
  for (const Quad& quad : quads)
    cells += static_cast<double>(quad.rows) * quad.cols;
  if (static_cast<double>(rows) * cols > 4 * cells + 1e6) {
    diagnostics::error("%s ... %s: quads far apart, a mosaic of %ld rows and %ld columns mostly "
                       "void; a mosaic is of neighbours",
                       first.transfer.c_str(), quads.back().transfer.c_str(), rows, cols);
    return false;
  }
  return true;
}

}  // namespace

std::string mosaic_quad::unit_of(const std::string& unit) {
  if (unit.empty() || unit == "METERS" || unit == "METRES" || unit == "METER" || unit == "METRE" ||
      unit == "M")
    return "METERS";
  if (unit == "FEET" || unit == "FOOT" || unit == "FT")
    return "FEET";
  return unit;
}

bool mosaic_quad::place_quads(std::vector<Quad>& quads, long& rows, long& cols) {
  if (quads[0].tile)
    return place_tiles(quads, rows, cols);
  for (const Quad& quad : quads)
    if (is_geographic(quad))
      return place_geographic(quads, rows, cols);
  const Quad& first = quads[0];
  for (Quad& quad : quads) {
    const char* a = first.transfer.c_str();
    const char* b = quad.transfer.c_str();
    if (!same_zone(quad.place.zone, first.place.zone) ||
        transfer::datum_name(quad.place.datum) != transfer::datum_name(first.place.datum)) {
      diagnostics::error("%s and %s: UTM zone %s %s and zone %s %s; a mosaic lies in one", a, b,
                         first.place.zone.c_str(), transfer::datum_name(first.place.datum).c_str(),
                         quad.place.zone.c_str(), transfer::datum_name(quad.place.datum).c_str());
      return false;
    }
    if (quad.place.cell_x != first.place.cell_x || quad.place.cell_y != first.place.cell_y) {
      diagnostics::error("%s and %s: cells of %g x %g m and of %g x %g m; a mosaic has one size", a,
                         b, first.place.cell_x, first.place.cell_y, quad.place.cell_x,
                         quad.place.cell_y);
      return false;
    }
    if (unit_of(quad.unit) != unit_of(first.unit)) {
      diagnostics::error("%s and %s: elevations in %s and in %s", a, b, unit_of(first.unit).c_str(),
                         unit_of(quad.unit).c_str());
      return false;
    }
    if (!whole_cells(quad.place.easting - first.place.easting, first.place.cell_x, quad.col) ||
        !whole_cells(first.place.northing - quad.place.northing, first.place.cell_y, quad.row)) {
      const double east = quad.place.easting - first.place.easting;
      const double north = quad.place.northing - first.place.northing;
      const bool far = !(std::fabs(east / first.place.cell_x) <= kLargestSide &&
                         std::fabs(north / first.place.cell_y) <= kLargestSide);
      diagnostics::error("%s and %s: %ld m east and %ld m north of each other, %s", a, b,
                         std::lround(east), std::lround(north),
                         far ? "further apart than an image is wide" : "not whole cells apart");
      return false;
    }
  }
  return fit_whole(quads, rows, cols);
}

bool mosaic_quad::place_quad(Quad& quad, bool placed, bool world_alone) {
  std::string why;
  if (quad.tile) {
    // Its north-west cell's centre, where the tile's edges meet the degree
    // lines, in degrees of WGS84, for a world file.
    const srtm::Tile& tile = *quad.tile;
    quad.unit = "METERS";
    quad.place.system = "GEOGRAPHIC";
    quad.place.datum = "WGE";
    quad.place.cell_x = quad.place.cell_y = 1.0 / (tile.size - 1);
    quad.place.easting = tile.corner.longitude;
    quad.place.northing = tile.corner.latitude + 1;
    return true;
  }
  if (quad.dem) {
    const usgs_dem::Dem& dem = *quad.dem;
    quad.unit = dem.elevation_unit == 1 ? "FEET" : "METERS";
    if (is_geographic(quad)) {
      // Placed by its arc-seconds (place_geographic); in degrees for a
      // world file.
      quad.place.system = "GEOGRAPHIC";
      quad.place.datum = usgs_dem::datum_code(dem.datum);
      quad.place.cell_x = dem.dx / 3600;
      quad.place.cell_y = dem.dy / 3600;
      quad.place.easting = dem.west / 3600;
      quad.place.northing = dem.north / 3600;
      return !world_alone || world_file::describes(quad.place, quad.transfer);
    }
    if (!placed && !world_alone)
      return true;
    if (dem.system != 1) {
      diagnostics::error("%s: a DEM whose ground coordinates are neither UTM nor arc-seconds; %s",
                         quad.transfer.c_str(),
                         world_alone ? "--world-file places neither; nothing was written"
                                     : "a mosaic of DEMs is of UTM or geographic quads");
      return false;
    }
    const double metres = dem.ground_unit == 1 ? 0.3048 : 1;
    quad.place.easting = dem.west * metres;
    quad.place.northing = dem.north * metres;
    quad.place.cell_x = dem.dx * metres;
    quad.place.cell_y = dem.dy * metres;
    quad.place.zone = std::to_string(dem.zone);
    quad.place.datum = usgs_dem::datum_code(dem.datum);
    return !world_alone || world_file::describes(quad.place, quad.transfer);
  }
  if (world_alone) {
    if (!world_file::place_of(quad.modules, quad.place))
      return false;
  } else if (placed && !transfer::place_of(quad.modules, quad.place, why)) {
    diagnostics::error("%s", why.c_str());
    return false;
  }
  quad.placed = placed || world_alone;
  return true;
}
