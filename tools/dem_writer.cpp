/*
 * Turns a grid of elevations into profiles, and profiles into the fixed-column text of a DEM.
 * from_grid sets only the spacing and the profiles, so other units, zone or datum are changed in
 * the File before it goes to file. That function scans the profiles first, because the A record at
 * the front carries their bounds and extremes, then appends the B records.
 */
#include "dem_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A number as Fortran writes Dw.d or Ew.d: 0.300000000000000D+02.
std::string fortran(double value, int width, int digits, char letter) {
  // Scales the mantissa to between 0.1 and 1: 30 has log10 1.477, so exponent 2 and mantissa 0.3.
  // Zero has no logarithm and keeps exponent 0.
  int exponent = 0;
  double mantissa = std::fabs(value);
  if (mantissa != 0) {
    exponent = static_cast<int>(std::floor(std::log10(mantissa))) + 1;
    mantissa /= std::pow(10.0, exponent);
    // Rounding can carry into one digit too many: 9.9999999 at six digits would give 1000000, so
    // it is written 0.100000E+02.
    if (std::round(mantissa * std::pow(10.0, digits)) >= std::pow(10.0, digits)) {
      mantissa /= 10;
      ++exponent;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s0.%0*.0f%c%+03d", value < 0 ? "-" : "", digits,
                mantissa * std::pow(10.0, digits), letter, exponent);
  std::string out = text;
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(out.size()))),
                     ' ') +
         out;
}

std::string d24(double value) {
  return fortran(value, 24, 15, 'D');
}

std::string i6(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%6ld", value);
  return text;
}

// `record` padded with blanks to whole blocks.
void put_blocks(std::string& out, std::string record, bool line_ends) {
  record.resize((record.size() + 1023) / 1024 * 1024, ' ');
  for (std::size_t at = 0; at < record.size(); at += 1024) {
    out += record.substr(at, 1024);
    if (line_ends)
      out += '\n';
  }
}

}  // namespace

dem::File dem::from_grid(const sdts::Grid& grid, double west, double north, double dx, double dy) {
  File file;
  file.dx = dx;
  file.dy = dy;
  for (int j = 0; j < grid.cols; ++j) {
    int top = -1, bottom = -1;
    for (int i = 0; i < grid.rows; ++i)
      if (grid.at(i, j) != sdts::kVoid) {
        if (top < 0)
          top = i;
        bottom = i;
      }
    if (top < 0)
      continue;
    Profile profile;
    profile.x = west + j * dx;
    // Row 0 is the northernmost: with north 1000, bottom 3 and dy 30 the profile starts at 910.
    profile.y = north - bottom * dy;
    for (int i = bottom; i >= top; --i)
      profile.values.push_back(grid.at(i, j) == sdts::kVoid ? kVoid : grid.at(i, j));
    file.profiles.push_back(std::move(profile));
  }
  return file;
}

std::string dem::file(const File& dem, bool line_ends) {
  double west = 1e300, east = -1e300, south = 1e300, north = -1e300;
  int lowest = 32767, highest = -32767;
  for (const Profile& p : dem.profiles) {
    west = std::min(west, p.x);
    east = std::max(east, p.x);
    south = std::min(south, p.y);
    // n values span n - 1 steps: three from 910 at dy 30 reach 970.
    north = std::max(north, p.y + (static_cast<double>(p.values.size()) - 1) * dem.dy);
    for (int v : p.values)
      if (v != kVoid) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
  }
  std::string a(1024, ' ');
  auto put = [&a](std::size_t column, const std::string& text) {
    // Columns count from 1; replacing as many characters as are put keeps the record at 1024
    // bytes.
    a.replace(column - 1, text.size(), text);
  };
  put(1, "KALVERON TEST QUAD");
  put(145, i6(1));  // DEM level
  put(151, i6(1));  // regular elevation pattern
  put(157, i6(dem.system));
  put(163, i6(dem.zone));
  for (int k = 0; k < 15; ++k)
    put(169 + 24 * k, d24(0));
  put(529, i6(dem.ground_unit));
  put(535, i6(dem.elevation_unit));
  put(541, i6(4));
  // The corners, south-west first and clockwise, on the profiles' bounds.
  const double corners[4][2] = {{west, south}, {west, north}, {east, north}, {east, south}};
  for (int k = 0; k < 4; ++k) {
    put(547 + 48 * k, d24(corners[k][0]));
    put(571 + 48 * k, d24(corners[k][1]));
  }
  // Values are steps of dz above the datum elevation: 420 at dz 0.1 over 1000 is 1042.
  put(739, d24(dem.datum_elevation + lowest * dem.dz));
  put(763, d24(dem.datum_elevation + highest * dem.dz));
  put(787, d24(0));
  put(811, i6(0));
  put(817, fortran(dem.dx, 12, 6, 'E'));
  put(829, fortran(dem.dy, 12, 6, 'E'));
  put(841, fortran(dem.dz, 12, 6, 'E'));
  put(853, i6(1));
  put(859, i6(static_cast<long>(dem.profiles.size())));
  // The last two of the six characters, so 4 becomes " 4".
  put(891, i6(dem.datum).substr(4));
  std::string out;
  put_blocks(out, a, line_ends);
  for (std::size_t j = 0; j < dem.profiles.size(); ++j) {
    const Profile& p = dem.profiles[j];
    std::string b = i6(1) + i6(static_cast<long>(j) + 1) + i6(static_cast<long>(p.values.size())) +
                    i6(1) + d24(p.x) + d24(p.y) + d24(dem.datum_elevation) +
                    d24(dem.datum_elevation + lowest * dem.dz) +
                    d24(dem.datum_elevation + highest * dem.dz);
    // The fields above take 4 * 6 + 5 * 24 = 144 bytes; 146 values bring them to 1020, and another
    // would straddle the block's end.
    std::size_t in_block = 146;
    for (int v : p.values) {
      // Tested before a value is added, so a profile of exactly 146 values gets no second block.
      if (in_block == 0) {
        b.resize((b.size() + 1023) / 1024 * 1024, ' ');
        in_block = 170;
      }
      b += i6(v);
      --in_block;
    }
    put_blocks(out, b, line_ends);
  }
  return out;
}
