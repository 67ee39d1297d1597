// The USGS DEM reader: the records cut into 1024-byte blocks, the A record's
// fields read by their columns, each profile placed into the rectangle that
// bounds them all.
#include "extensions/inputs/usgs_dem.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <zlib.h>

#include "extensions/archive.h"
#include "extensions/inputs/srtm.h"
#include "extensions/transfer.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kBlock = 1024;
// The limit holds twice in read: for the file as stored and for what a gzipped one inflates to.
constexpr std::size_t kLargestDem = std::size_t{256} << 20;
// Bounds a profile's length, the count of profiles and both sides of the finished grid.
constexpr int kLargestSide = 32767;
constexpr int kVoidValue = -32767;
// Elevations are six columns wide: 146 of them fill columns 145 to 1020 of a profile's first
// block, and 170 fill columns 1 to 1020 of each later one.
constexpr int kFirstBlockValues = 146, kLaterBlockValues = 170;

// The file's blocks of 1024 bytes, each followed by a line end or none
// (the last one's may be missing); false when the bytes are not so made.
bool blocks_of(const std::string& bytes, std::vector<std::string_view>& blocks) {
  std::size_t end = 0;  // the line end's bytes after each block
  // The bytes after the first block settle the line end for the whole file; a file of a single
  // bare block has none.
  if (bytes.size() > kBlock && bytes[kBlock] == '\n')
    end = 1;
  else if (bytes.size() > kBlock + 1 && bytes[kBlock] == '\r' && bytes[kBlock + 1] == '\n')
    end = 2;
  const std::size_t stride = kBlock + end;
  for (std::size_t at = 0; at < bytes.size(); at += stride) {
    const std::string_view block = std::string_view(bytes).substr(at, kBlock);
    if (block.size() < kBlock)
      return false;
    const std::string_view after = std::string_view(bytes).substr(at + kBlock, end);
    // Nothing after a block is accepted only where the file ends with it. Otherwise the very line
    // end found after the first block must follow, so a file that mixes "\n" and "\r\n" is
    // refused.
    if (!(after.empty() && at + kBlock == bytes.size()) && after != (end == 2 ? "\r\n"
                                                                     : end    ? "\n"
                                                                              : ""))
      return false;
    // The blocks are views into `bytes`, which must outlive them unchanged.
    blocks.push_back(block);
  }
  return !blocks.empty();
}

// A number in the columns [first, first + width) (counted from 1), in any
// of Fortran's forms: I6, E12.6, D24.15 with its D; false when it is none.
bool number(std::string_view block, std::size_t first, std::size_t width, double& value) {
  // The field is copied out so that strtod stops at its end: fields may touch, and the digits of
  // the next would otherwise be read as part of this number. `first` counts from 1, hence the
  // subtraction.
  std::string text(block.substr(first - 1, width));
  for (char& c : text)
    if (c == 'D' || c == 'd')
      c = 'E';
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos)
    return false;
  const char* begin = text.c_str() + start;
  char* stop = nullptr;
  value = std::strtod(begin, &stop);
  // Only spaces may follow the number within the field. The finite test refuses "inf", "nan" and a
  // value that overflows a double.
  return stop != begin && std::string_view(stop).find_first_not_of(' ') == std::string::npos &&
         std::isfinite(value);
}

// The value is read as a real and must have no fraction, so "12." passes and "12.5" does not. The
// limit of 1e9 keeps the cast within an int; `value` is left alone on failure.
bool whole_number(std::string_view block, std::size_t first, std::size_t width, int& value) {
  double read = 0;
  if (!number(block, first, width, read) || read != std::floor(read) || std::fabs(read) > 1e9)
    return false;
  value = static_cast<int>(read);
  return true;
}

// A profile: its first cell's ground coordinates and its elevations.
struct Profile {
  double x = 0, y = 0;
  std::vector<float> elevations;  // south to north, NaN void
};

// A coordinate or a resolution as a message gives it: 400010, 30, 0.5.
std::string text_of(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Whether the block opens the B record of the profile numbered `number_of`
// (its row 1 and column number, one column, its coordinates).
bool opens_profile(std::string_view block, int number_of) {
  int row_id = 0, col_id = 0, n = 0;
  double x = 0;
  // The coordinate is read only to see that a number stands there; `x` is then dropped.
  return whole_number(block, 1, 6, row_id) && row_id == 1 && whole_number(block, 7, 6, col_id) &&
         col_id == number_of && whole_number(block, 19, 6, n) && n == 1 && number(block, 25, 24, x);
}

// The B record at `at`, advanced past its blocks; false with why.
bool read_profile(const std::vector<std::string_view>& blocks, std::size_t& at, int number_of,
                  double dz, bool& whole, Profile& profile, std::string& why) {
  // The number in the messages is the profile's position in the file, counted from 1, not the
  // column number its record gives.
  const std::string named = "profile " + std::to_string(number_of) + ": ";
  const std::string_view head = blocks[at];
  int row_id = 0, col_id = 0, m = 0, n = 0;
  double datum = 0;
  if (!whole_number(head, 1, 6, row_id) || !whole_number(head, 7, 6, col_id) ||
      !whole_number(head, 13, 6, m) || !whole_number(head, 19, 6, n) ||
      !number(head, 25, 24, profile.x) || !number(head, 49, 24, profile.y) ||
      !number(head, 73, 24, datum)) {
    why = named + "not a DEM profile record (B record)";
    return false;
  }
  // The length is checked before it sizes the elevations, so a damaged count cannot ask for a huge
  // or negative allocation.
  if (n != 1 || m < 1 || m > kLargestSide) {
    why = named + "a profile of " + std::to_string(m) + " x " + std::to_string(n) +
          " elevations, not one column of 1 to 32767";
    return false;
  }
  // A fractional datum makes fractional elevations even when dz is whole. The flag is only ever
  // cleared here, never set, so one such profile decides for the whole DEM.
  if (datum != std::floor(datum))
    whole = false;
  // Every cell starts void; the loop below fills in those that hold a value and passes over the
  // void ones.
  profile.elevations.assign(static_cast<std::size_t>(m), std::numeric_limits<float>::quiet_NaN());
  std::string_view block = head;
  // The first elevation follows the 144 columns of the profile's header fields.
  std::size_t column = 145, left = kFirstBlockValues;
  for (int k = 0; k < m; ++k) {
    // The next block is taken only when another elevation is due, so a profile of exactly 146 uses
    // one block. One of 200 takes 146 from its first block and 54 from the second.
    if (left == 0) {
      if (++at >= blocks.size()) {
        why = named + "cut short after " + std::to_string(k) + " of its " + std::to_string(m) +
              " elevations";
        return false;
      }
      block = blocks[at];
      column = 1;
      left = kLaterBlockValues;
    }
    int value = 0;
    if (!whole_number(block, column, 6, value)) {
      why = named + "elevation " + std::to_string(k + 1) + " is not a number";
      return false;
    }
    // Stored values are steps of dz above the profile's datum: with datum 1000 and dz 0.1, a
    // stored 25 is 1002.5. The void is tested on the stored value, before scaling.
    if (value != kVoidValue)
      profile.elevations[static_cast<std::size_t>(k)] = static_cast<float>(datum + value * dz);
    column += 6;
    --left;
  }
  // `at` still points at the last block used; the step leaves it where the next profile should
  // begin.
  ++at;
  return true;
}

// Checks the A record, reads the profiles in file order, then works out their bounding rectangle
// and copies them into it. `dem` may be partly filled when this returns false, and `why` does not
// name the file: the caller adds that.
bool read_records(const std::string& bytes, usgs_dem::Dem& dem, std::string& why) {
  std::vector<std::string_view> blocks;
  if (!blocks_of(bytes, blocks)) {
    why = "not in records of 1024 bytes";
    return false;
  }
  const std::string_view a = blocks[0];
  int sides = 0, rows = 0, profiles = 0;
  // The short circuit matters: `dem.system` and `sides` are compared only after their fields have
  // been read. `rows` need only be a number, since the grid's height comes from the profiles
  // themselves.
  if (!whole_number(a, 157, 6, dem.system) || !whole_number(a, 163, 6, dem.zone) ||
      !whole_number(a, 529, 6, dem.ground_unit) || !whole_number(a, 535, 6, dem.elevation_unit) ||
      !whole_number(a, 541, 6, sides) || !number(a, 817, 12, dem.dx) ||
      !number(a, 829, 12, dem.dy) || !number(a, 841, 12, dem.dz) ||
      !whole_number(a, 853, 6, rows) || !whole_number(a, 859, 6, profiles) || dem.system < 0 ||
      dem.system > 2 || sides != 4) {
    why = "not a USGS DEM (its first record is no A record)";
    return false;
  }
  if (!whole_number(a, 891, 2, dem.datum))
    dem.datum = 1;  // older records leave it blank: NAD27
  // The conditional splits by system: geographic (0) demands unit 3, while systems 1 and 2 demand
  // unit 1 or 2.
  if (dem.system == 0 ? dem.ground_unit != 3 : dem.ground_unit != 1 && dem.ground_unit != 2) {
    why = "ground coordinates in unit " + std::to_string(dem.ground_unit) + ", not " +
          (dem.system == 0 ? "arc-seconds (3) as a geographic DEM's are"
                           : "feet (1) or metres (2) as a planimetric DEM's are");
    return false;
  }
  if (dem.elevation_unit != 1 && dem.elevation_unit != 2) {
    why = "elevations in unit " + std::to_string(dem.elevation_unit) +
          ", neither feet (1) nor "
          "metres (2)";
    return false;
  }
  // dx and dy are divisors further down, so zero must be refused here.
  if (!(dem.dx > 0) || !(dem.dy > 0) || !(dem.dz > 0)) {
    why = "a spatial resolution that is not above 0";
    return false;
  }
  // A profile takes at least one block and block 0 is the A record, so 10 profiles need 11 blocks
  // or more. This also bounds the vector allocated below.
  if (profiles < 1 || profiles > kLargestSide ||
      static_cast<std::size_t>(profiles) >= blocks.size()) {
    why = "a count of " + std::to_string(profiles) + " profiles that does not fit the file's " +
          std::to_string(blocks.size() - 1) + " blocks after its A record";
    return false;
  }
  // A first answer from the resolution alone; datums and elevations read later can turn it to
  // false.
  dem.whole = dem.dz >= 1 && dem.dz == std::floor(dem.dz);
  std::vector<Profile> read(static_cast<std::size_t>(profiles));
  std::size_t at = 1;
  for (int j = 0; j < profiles; ++j) {
    if (at >= blocks.size()) {
      why = "profile " + std::to_string(j + 1) + ": missing (the file has " + std::to_string(j) +
            " of its " + std::to_string(profiles) + ")";
      return false;
    }
    if (!read_profile(blocks, at, j + 1, dem.dz, dem.whole, read[static_cast<std::size_t>(j)], why))
      return false;
  }
  // Other blocks after the last profile are ignored; only one that opens the next profile in
  // number shows that the count is wrong.
  if (at < blocks.size() && opens_profile(blocks[at], profiles + 1)) {
    why = "more profiles than the " + std::to_string(profiles) + " its A record counts (profile " +
          std::to_string(profiles + 1) + " follows)";
    return false;
  }
  // The rectangle that bounds the profiles, on the lattice of the first's
  // first cell.
  double west = read[0].x, east = read[0].x, south = read[0].y, north = read[0].y;
  // x and y are those of a profile's southernmost cell, so its top lies (length - 1) steps of dy
  // higher: 3 cells from y 4000000 at dy 30 reach 4000060.
  for (const Profile& p : read) {
    west = std::min(west, p.x);
    east = std::max(east, p.x);
    south = std::min(south, p.y);
    north = std::max(north, p.y + (static_cast<double>(p.elevations.size()) - 1) * dem.dy);
  }
  // The span runs from cell to cell, so there is one more column than steps: 300 metres at dx 30
  // is 10 steps and 11 columns.
  const double cols = std::round((east - west) / dem.dx) + 1;
  const double rows_spanned = std::round((north - south) / dem.dy) + 1;
  // Profiles of one quad cover most of their rectangle.
  double elevations = 0;
  for (const Profile& p : read)
    elevations += static_cast<double>(p.elevations.size());
  // Tested while still doubles, since converting a value too large for an int is undefined. The
  // negated form would refuse a NaN too.
  if (!(cols <= kLargestSide) || !(rows_spanned <= kLargestSide)) {
    why = "profiles spread over more than an image holds (32767 rows or columns)";
    return false;
  }
  // Keeps a stray coordinate from demanding a vast, nearly empty grid. The extra million cells let
  // small DEMs through whatever their shape; with 2 million elevations the limit is 9 million
  // cells.
  if (cols * rows_spanned > 4 * elevations + 1e6) {
    why = "profiles far apart, in a rectangle mostly void";
    return false;
  }
  dem.cols = static_cast<int>(cols);
  dem.rows = static_cast<int>(rows_spanned);
  dem.west = west;
  dem.north = north;
  // Each profile a column of its own, whole cells from the others.
  std::vector<int> profile_in(static_cast<std::size_t>(dem.cols), 0);
  // `profile_in` holds for each column the number of its profile, from 1, with 0 for a free one.
  // `col` stays within it because west and east are the extremes of the same x values.
  for (std::size_t j = 0; j < read.size(); ++j) {
    const double cells = (read[j].x - west) / dem.dx;
    const long col = std::lround(cells);
    // The tolerance is a hundredth of a cell, 0.3 metres at dx 30, which absorbs rounding in the
    // coordinates as written.
    if (std::fabs(cells - static_cast<double>(col)) > 0.01) {
      why = "profile " + std::to_string(j + 1) + ": its x " + text_of(read[j].x) +
            " is not whole cells of " + text_of(dem.dx) + " from the other profiles'";
      return false;
    }
    int& in_column = profile_in[static_cast<std::size_t>(col)];
    if (in_column != 0) {
      why = "profiles " + std::to_string(in_column) + " and " + std::to_string(j + 1) +
            ": both in one column (x " + text_of(read[j].x) + ")";
      return false;
    }
    in_column = static_cast<int>(j + 1);
  }
  // Columns still at 0 got no profile; they stay void in the grid, and the caller warns of them.
  dem.columns_without_profile = std::count(profile_in.begin(), profile_in.end(), 0);
  dem.cells.assign(static_cast<std::size_t>(dem.rows) * dem.cols,
                   std::numeric_limits<float>::quiet_NaN());
  for (const Profile& p : read) {
    const long col = std::lround((p.x - west) / dem.dx);
    // A start that falls between rows goes to the nearest one; unlike x, y is not held to a
    // tolerance.
    const long top = std::lround((north - p.y) / dem.dy);  // the row of its first cell
    for (std::size_t k = 0; k < p.elevations.size(); ++k) {
      // Profiles run north while rows run south, so the row falls as k grows: with top 3, the
      // elevation at k 2 lands in row 1.
      const long row = top - static_cast<long>(k);
      if (row < 0 || row >= dem.rows || col < 0 || col >= dem.cols)
        continue;
      const float e = p.elevations[k];
      if (!std::isnan(e) && e != std::floor(e))
        dem.whole = false;
      // Whole elevations must also fit 16 bits, with -32768 kept out of the range; a single one
      // beyond it clears the flag for the whole DEM.
      if (dem.whole && !std::isnan(e) && (e < -32767 || e > 32767))
        dem.whole = false;
      float& cell = dem.cells[static_cast<std::size_t>(row) * dem.cols + col];
      if (std::isnan(cell))
        cell = e;
    }
  }
  return true;
}

}  // namespace

bool usgs_dem::is_dem_name(const std::string& path) {
  return paths::ends_in(path, ".dem") || paths::ends_in(path, ".dem.gz");
}

namespace {

// The first `count` bytes a gzip stream inflates to (fewer where it holds
// fewer, or is damaged).
std::string opening_of_gzip(std::string_view gzip, std::size_t count) {
  std::string opening(count, '\0');
  z_stream stream{};
  // Adding 16 to the window bits has zlib expect a gzip header and trailer instead of its own.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    return "";
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(gzip.size());
  stream.next_out = reinterpret_cast<Bytef*>(&opening[0]);
  stream.avail_out = static_cast<uInt>(count);
  int status = Z_OK;
  // Stops when the output is full, the stream ends, or inflate reports anything but Z_OK. Input
  // cut off mid-stream is therefore no failure: what came out before it is kept.
  while (status == Z_OK && stream.avail_out > 0)
    status = inflate(&stream, Z_NO_FLUSH);
  opening.resize(count - stream.avail_out);
  inflateEnd(&stream);
  return opening;
}

// Whether a DEM's first 1024 bytes are an A record: its planimetric
// system, zone, four sides and resolution where the A record has them.
bool is_a_record(std::string_view a) {
  int system = 0, zone = 0, sides = 0;
  double dx = 0;
  // Fewer fields are tested than read_records demands, so a file recognised here may still be
  // refused there, with a reason.
  return a.size() == 1024 && whole_number(a, 157, 6, system) && whole_number(a, 163, 6, zone) &&
         whole_number(a, 541, 6, sides) && number(a, 817, 12, dx) && system >= 0 && system <= 2 &&
         sides == 4 && dx > 0;
}

}  // namespace

bool usgs_dem::is_dem(const std::string& path) {
  // The name alone decides here, without opening the file, so a missing .dem still counts as a DEM
  // and it is read that reports the failure.
  if (is_dem_name(path))
    return true;
  // Names that belong to the other kinds of input are turned away before anything is opened.
  if (paths::ends_in(path, ".ddf") || archive::is_archive_name(path) || srtm::is_tile_name(path))
    return false;
  files::InputFile file;
  if (!file.open(path.c_str()))
    return false;
  // is_a_record wants exactly 1024 bytes: the cut removes any excess, and a shorter file fails.
  if (!paths::ends_in(path, ".gz"))
    return is_a_record(file.peek(1024).substr(0, 1024));
  // A gzipped DEM of another name: the first record of what the bytes read
  // ahead of the stream inflate to.
  return is_a_record(opening_of_gzip(file.peek(std::size_t{1} << 16), 1024));
}

// Three outcomes: the path of the one DEM inside; "" with `why` set, a refusal; or "" with `why`
// untouched, for the caller to try the path as a transfer.
std::string usgs_dem::member_of(const std::string& path, std::string& why) {
  std::string not_held;
  if (!archive::is_archive_name(path) ||
      (!files::is_held_folder(path) && !archive::hold_as_folder(path, not_held)))
    return "";  // the transfer's lookup reports what is wrong
  std::vector<std::string> dems;
  bool ldef = false;
  for (const std::string& name : files::names_in(path)) {
    // One ldef module marks the archive as a transfer, whatever DEMs lie beside it.
    ldef = ldef || paths::ends_in(name, "ldef.ddf");
    if (paths::ends_in(name, ".dem") || paths::ends_in(name, ".dem.gz"))
      dems.push_back(name);
  }
  // The folder stays held, because the path returned lies inside it; the caller must let it go
  // after reading.
  if (dems.size() == 1 && !ldef)
    return paths::in_folder(path, dems[0]);
  // Nothing here will be read, so the folder is released; one with an ldef module stays held for
  // the transfer lookup that follows.
  if (!ldef)
    files::let_go_folder(path);
  if (dems.size() > 1 && !ldef)
    why = path + ": holds " + std::to_string(dems.size()) + " USGS DEMs (" + dems[0] + ", " +
          dems[1] + (dems.size() > 2 ? ", ..." : "") + "); an archive of one DEM is converted";
  return "";
}

bool usgs_dem::read(const std::string& path, Dem& dem, std::string& why) {
  std::string bytes;
  // read_whole does not say why it failed, so the file is opened again to tell: if it opens, the
  // size limit is taken as the cause.
  if (!files::read_whole(path, kLargestDem, bytes)) {
    files::InputFile file;
    why = path + ": " +
          (file.open(path.c_str()) ? "larger than a DEM can be"
                                   : files::open_failure(file.open_error()));
    return false;
  }
  // The reasons from gunzip and read_records do not name the file, so the path is put before each
  // here.
  if (paths::ends_in(path, ".gz")) {
    std::string inflated;
    if (!archive::gunzip(bytes, kLargestDem, inflated, why)) {
      why = path + ": " + why;
      return false;
    }
    bytes.swap(inflated);
  }
  if (!read_records(bytes, dem, why)) {
    why = path + ": " + why;
    return false;
  }
  return true;
}

// Turns the A record's number into the letter code that transfer::datum_name is given; an unlisted
// number such as 7 becomes "code 7".
std::string usgs_dem::datum_code(int datum) {
  switch (datum) {
  case 1:
    return "NAS";
  case 2:
    return "WGC";
  case 3:
    return "WGE";
  case 4:
    return "NAX";
  default:
    return "code " + std::to_string(datum);
  }
}

scene::Setting usgs_dem::scene_setting(const Dem& dem) {
  scene::Setting setting;
  if (dem.ground_unit == 3) {
    // Arc-seconds of latitude and longitude.
    const double south = (dem.north - (dem.rows - 1) * dem.dy) / 3600;
    // For 1201 rows at dy 3 with north at 144000, south is 39 degrees and the middle 39.5.
    const double middle = south + (dem.rows - 1) * dem.dy / 3600 / 2;
    // A Corner holds whole degrees only, so a placeholder is passed and the true, possibly
    // fractional, latitude and longitude are set below.
    const srtm::Corner corner{0, 0};
    // Asked for cells of one arc-second, whose sizes in metres are then multiplied by dx and dy;
    // this allows resolutions that differ by axis or are not whole.
    setting = srtm::scene_setting(1, corner, middle);
    setting.cell_x *= dem.dx;
    setting.cell_y *= dem.dy;
    setting.latitude = south;
    setting.longitude = dem.west / 3600;
    setting.datum = transfer::datum_name(datum_code(dem.datum));
  } else {
    const double metres = dem.ground_unit == 1 ? 0.3048 : 1;
    setting.cell_x = dem.dx * metres;
    setting.cell_y = dem.dy * metres;
    setting.cell_from = "the DEM's A record";
    // Only system 1 gives the scene a zone, a datum and a position; system 2 passes on just its
    // cell sizes. Positions in feet are converted along with the cells.
    if (dem.system == 1) {
      setting.placed = true;
      setting.zone = std::to_string(dem.zone);
      setting.datum = transfer::datum_name(datum_code(dem.datum));
      setting.easting = dem.west * metres;
      setting.northing = dem.north * metres;
    }
  }
  // The unit of elevation is independent of the ground's: a DEM laid out in metres may still have
  // its heights in feet.
  if (dem.elevation_unit == 1) {
    setting.metres_per_unit = 0.3048;
    diagnostics::note("elevations are in feet: the scene gives them in metres");
  }
  return setting;
}
