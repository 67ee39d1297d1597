// USGS native DEMs: the A record's fields at their columns, then the
// profiles walked twice, once to learn the rectangle they bound and once to
// place their elevations in it.
#include "extensions/inputs/usgs_dem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <system_error>

#include "extensions/archive.h"

namespace {

constexpr std::size_t kBlock = 1024;
// The A record's fields the reader takes, by their first column counted
// from 0, and their widths.
constexpr std::size_t kSystemAt = 156, kZoneAt = 162, kGroundUnitAt = 528, kElevationUnitAt = 534,
                      kResolutionAt = 816, kProfileCountAt = 858, kDatumAt = 890;
// The A record is whole to its profile count in every form; the older
// forms whose B records start before column 1024 start them here: the
// oldest right after the profile count, with no datum, the others after
// the datum and the edition.
constexpr std::size_t kShortestARecord = kProfileCountAt + 6;
constexpr std::size_t kShortFormStarts[] = {kShortestARecord, 893, 918};
// A B record's header, and the six-character values its first block and
// each later block holds.
constexpr std::size_t kHeader = 144;
constexpr std::size_t kValue = 6;
constexpr long kFirstBlockValues = 146, kLaterBlockValues = 170;
constexpr int kLargestSide = 32767;
constexpr int kVoidValue = -32767;
// A rectangle of more cells than this many times the elevations its
// profiles hold is no quad's (a turned 7.5-minute quad leaves a fifth or
// so of its rectangle void): profiles placed so far apart are refused
// rather than given a grid out of all proportion to the file.
constexpr long long kMostCellsPerElevation = 4;
// gzip inflates at most some 1032 bytes a byte; a 1-degree DEM of 3601
// profiles holds under 90 MB.
constexpr std::size_t kMostInflatedPerByte = 1100;
constexpr std::size_t kLargestInflated = std::size_t{256} << 20;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// A Fortran integer: blanks, a sign, digits, blanks.
bool integer(std::string_view text, long& value) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty() || text.front() == '+')
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// A Fortran real of at most 24 characters, its exponent marked D or E.
bool real(std::string_view text, double& value) {
  text = trimmed(text);
  char digits[32];
  if (text.empty() || text.size() >= sizeof digits)
    return false;
  std::size_t length = 0;
  for (char c : text)
    digits[length++] = (c == 'D' || c == 'd') ? 'E' : c;
  const char* from = digits[0] == '+' ? digits + 1 : digits;
  const auto [end, error] = std::from_chars(from, digits + length, value);
  return error == std::errc() && end == digits + length && std::isfinite(value);
}

// What the reader learns of a profile on its first walk.
struct Profile {
  std::size_t at;  // its record's first byte
  long count;      // its elevations
  double x, y;     // its first cell's ground coordinates
  double datum;    // its local datum elevation
};

class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool read(usgs_dem::Quad& quad, std::string& why);

private:
  bool fail(const std::string& reason) {
    why_ = reason;
    return false;
  }
  std::string_view field(std::size_t at, std::size_t width) const {
    return bytes_.substr(at, width);
  }
  bool code(std::size_t at, const char* name, long lowest, long highest, long& value);
  bool read_a_record();
  bool find_first_b_record();
  bool read_datum();
  // Where value `index` of the profile whose record starts at `at` lies.
  std::size_t value_at(std::size_t at, long index) const {
    if (index < kFirstBlockValues)
      return at + kHeader + static_cast<std::size_t>(index) * kValue;
    const long later = index - kFirstBlockValues;
    return at + static_cast<std::size_t>(1 + later / kLaterBlockValues) * stride_ +
           static_cast<std::size_t>(later % kLaterBlockValues) * kValue;
  }
  std::size_t blocks_of(long count) const {
    return count <= kFirstBlockValues
               ? 1
               : 1 + static_cast<std::size_t>((count - kFirstBlockValues + kLaterBlockValues - 1) /
                                              kLaterBlockValues);
  }
  bool walk_profiles();
  bool place_profiles();
  template <class Cell, class Elevation>
  bool fill(std::vector<Cell>& cells, Cell void_cell, Elevation elevation);

  std::string_view bytes_;
  std::string why_;
  usgs_dem::Quad quad_;
  long profile_count_ = 0;
  std::size_t start_ = 0, stride_ = kBlock;
  std::vector<Profile> profiles_;
  std::vector<int> north_rows_;  // each profile's northmost cell's row
  long long elevations_ = 0;
  bool integral_datums_ = true;
};

std::string profile_name(std::size_t index) {
  return "profile " + std::to_string(index + 1);
}

bool Reader::code(std::size_t at, const char* name, long lowest, long highest, long& value) {
  if (!integer(field(at, 6), value) || value < lowest || value > highest) {
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "not a DEM record: no %s code (%ld to %ld) in its A record", name, lowest,
                  highest);
    return fail(reason);
  }
  return true;
}

bool Reader::read_a_record() {
  if (bytes_.size() < kShortestARecord)
    return fail("a truncated A record (" + std::to_string(bytes_.size()) + " bytes of " +
                std::to_string(kBlock) + ")");
  long system = 0, zone = 0, ground = 0, elevation = 0;
  if (!code(kSystemAt, "planimetric system", 0, 2, system) ||
      !code(kGroundUnitAt, "ground unit", 0, 3, ground) ||
      !code(kElevationUnitAt, "elevation unit", 1, 2, elevation))
    return false;
  if (!integer(field(kZoneAt, 6), zone) || zone < 0 || zone > 9999)
    return fail("a non-number in the A record's zone");
  const char* const axes[] = {"x", "y", "z"};
  double resolution[3];
  for (int k = 0; k < 3; ++k) {
    if (!real(field(kResolutionAt + 12 * static_cast<std::size_t>(k), 12), resolution[k]))
      return fail(std::string("a non-number in the A record's ") + axes[k] + " resolution");
    if (!(resolution[k] > 0))
      return fail(std::string("a ") + axes[k] + " resolution that is not above 0");
  }
  if (!integer(field(kProfileCountAt, 6), profile_count_))
    return fail("a non-number in the A record's profile count");
  if (profile_count_ < 1 || profile_count_ > kLargestSide)
    return fail("a profile count that does not fit (" + std::to_string(profile_count_) +
                "; 1 to 32767)");
  quad_.system = static_cast<usgs_dem::System>(system);
  quad_.zone = static_cast<int>(zone);
  quad_.ground_unit = static_cast<usgs_dem::GroundUnit>(ground);
  quad_.elevation_unit = static_cast<usgs_dem::ElevationUnit>(elevation);
  quad_.cell_x = resolution[0];
  quad_.cell_y = resolution[1];
  quad_.z_resolution = resolution[2];
  return true;
}

// The B records start at the second block (after a line end, if the A
// record has one), or in the older, shorter forms at column 864, 893 or
// 918: where a header numbers itself row 1, column 1. Their blocks are
// counted from there.
bool Reader::find_first_b_record() {
  auto starts_profile = [this](std::size_t at) {
    long row = 0, col = 0;
    return at + 12 <= bytes_.size() && integer(field(at, 6), row) &&
           integer(field(at + 6, 6), col) && row == 1 && col == 1;
  };
  std::size_t line_end = 0;
  if (bytes_.size() > kBlock && bytes_[kBlock] == '\n')
    line_end = 1;
  else if (bytes_.size() > kBlock + 1 && bytes_[kBlock] == '\r' && bytes_[kBlock + 1] == '\n')
    line_end = 2;
  if (starts_profile(kBlock + line_end)) {
    start_ = kBlock + line_end;
    stride_ = kBlock + line_end;
    return read_datum();
  }
  for (std::size_t at : kShortFormStarts)
    if (starts_profile(at)) {
      start_ = at;
      stride_ = kBlock;
      return read_datum();
    }
  if (bytes_.size() <= kBlock + line_end)
    return fail("a truncated profile: the file ends after its A record");
  return fail("not a DEM record: no B record after the A record");
}

// The horizontal datum, in the A records that have its field: blank in
// the older ones that have it.
bool Reader::read_datum() {
  long datum = 0;
  if (start_ >= kDatumAt + 2 && !trimmed(field(kDatumAt, 2)).empty() &&
      !integer(field(kDatumAt, 2), datum))
    return fail("a non-number in the A record's horizontal datum");
  quad_.datum_code = static_cast<int>(datum);
  quad_.datum = datum == 0   ? usgs_dem::Datum::not_given
                : datum == 1 ? usgs_dem::Datum::nad27
                : datum == 3 ? usgs_dem::Datum::wgs84
                : datum == 4 ? usgs_dem::Datum::nad83
                             : usgs_dem::Datum::other;
  return true;
}

bool Reader::walk_profiles() {
  profiles_.reserve(static_cast<std::size_t>(profile_count_));
  std::size_t at = start_;
  for (long j = 0; j < profile_count_; ++j) {
    const std::size_t index = static_cast<std::size_t>(j);
    const std::string name = profile_name(index);
    if (at >= bytes_.size())
      return fail("a truncated profile: the file ends before " + name + " of " +
                  std::to_string(profile_count_));
    if (at + kHeader > bytes_.size())
      return fail("a truncated profile: " + name + " ends in its header");
    long row = 0, col = 0, count = 0, across = 0;
    if (!integer(field(at, 6), row) || !integer(field(at + 6, 6), col) || row != 1 || col != j + 1)
      return fail("not a DEM record: " + name + " is not a B record numbered row 1, column " +
                  std::to_string(j + 1));
    if (!integer(field(at + 12, 6), count) || !integer(field(at + 18, 6), across))
      return fail("a non-number in the header of " + name);
    if (count < 1 || count > kLargestSide || across != 1)
      return fail("a profile count that does not fit: " + name + " holds " + std::to_string(count) +
                  " x " + std::to_string(across) + " elevations (1 to 32767 x 1)");
    Profile profile{at, count, 0, 0, 0};
    if (!real(field(at + 24, 24), profile.x) || !real(field(at + 48, 24), profile.y) ||
        !real(field(at + 72, 24), profile.datum))
      return fail("a non-number in the header of " + name);
    if (value_at(at, count - 1) + kValue > bytes_.size())
      return fail("a truncated profile: " + name + " ends before its " + std::to_string(count) +
                  " elevations");
    if (j > 0) {
      const double east = profile.x - (profiles_.front().x + static_cast<double>(j) * quad_.cell_x);
      if (!(std::fabs(east) <= quad_.cell_x / 2))
        return fail("a profile out of place: " + name + " is not a cell east of the one before");
    }
    integral_datums_ = integral_datums_ && std::floor(profile.datum) == profile.datum &&
                       std::fabs(profile.datum) <= kLargestSide;
    elevations_ += count;
    profiles_.push_back(profile);
    at += blocks_of(count) * stride_;
  }
  return true;
}

// The rectangle that bounds every profile, and each one's northmost row.
bool Reader::place_profiles() {
  double top = -std::numeric_limits<double>::infinity();
  std::vector<double> northmost;
  northmost.reserve(profiles_.size());
  for (const Profile& profile : profiles_) {
    northmost.push_back(profile.y + static_cast<double>(profile.count - 1) * quad_.cell_y);
    if (!std::isfinite(northmost.back()))
      return fail("a profile out of place: " + profile_name(northmost.size() - 1) +
                  " reaches beyond every grid");
    top = std::max(top, northmost.back());
  }
  int rows = 0;
  north_rows_.reserve(profiles_.size());
  for (std::size_t j = 0; j < profiles_.size(); ++j) {
    const double down = (top - northmost[j]) / quad_.cell_y;
    if (!(down + static_cast<double>(profiles_[j].count) <= kLargestSide + 0.5))
      return fail("profiles placed over more than 32767 rows");
    north_rows_.push_back(static_cast<int>(std::lround(down)));
    rows = std::max(rows, north_rows_.back() + static_cast<int>(profiles_[j].count));
  }
  if (rows > kLargestSide)
    return fail("profiles placed over more than 32767 rows");
  const long long cells = static_cast<long long>(rows) * profile_count_;
  if (cells > kMostCellsPerElevation * elevations_)
    return fail("profiles placed too far apart: " + std::to_string(rows) + " x " +
                std::to_string(profile_count_) + " cells for " + std::to_string(elevations_) +
                " elevations");
  quad_.rows = rows;
  quad_.cols = static_cast<int>(profile_count_);
  quad_.west = profiles_.front().x;
  quad_.north = top;
  return true;
}

// Each profile's values into its column, from its southmost cell north.
template <class Cell, class Elevation>
bool Reader::fill(std::vector<Cell>& cells, Cell void_cell, Elevation elevation) {
  cells.assign(static_cast<std::size_t>(quad_.rows) * static_cast<std::size_t>(quad_.cols),
               void_cell);
  for (std::size_t j = 0; j < profiles_.size(); ++j) {
    const Profile& profile = profiles_[j];
    std::size_t cell =
        (static_cast<std::size_t>(north_rows_[j]) + static_cast<std::size_t>(profile.count) - 1) *
            static_cast<std::size_t>(quad_.cols) +
        j;
    for (long i = 0; i < profile.count; ++i, cell -= static_cast<std::size_t>(quad_.cols)) {
      long value = 0;
      if (!integer(field(value_at(profile.at, i), kValue), value))
        return fail("a non-number among the elevations of " + profile_name(j));
      if (value == kVoidValue)
        continue;
      if (!elevation(profile, value, cells[cell]))
        return fail("an elevation beyond 16 bits in " + profile_name(j) + " (its value " +
                    std::to_string(value) + ")");
    }
  }
  return true;
}

bool Reader::read(usgs_dem::Quad& quad, std::string& why) {
  const bool read = read_a_record() && find_first_b_record() && walk_profiles() && place_profiles();
  if (!read) {
    why = why_;
    return false;
  }
  const double z = quad_.z_resolution;
  quad_.is_whole = integral_datums_ && z >= 1 && z <= kLargestSide && std::floor(z) == z;
  bool filled;
  if (quad_.is_whole) {
    const long step = static_cast<long>(z);
    filled = fill(quad_.whole, usgs_dem::kVoid,
                  [step](const Profile& profile, long value, std::int16_t& cell) {
                    const long sum = static_cast<long>(profile.datum) + value * step;
                    if (sum <= kVoidValue || sum > kLargestSide)
                      return false;
                    cell = static_cast<std::int16_t>(sum);
                    return true;
                  });
  } else {
    filled = fill(quad_.fractional, usgs_dem::kFloatVoid,
                  [z](const Profile& profile, long value, float& cell) {
                    cell = static_cast<float>(static_cast<double>(value) * z + profile.datum);
                    return true;
                  });
  }
  if (!filled) {
    why = why_;
    return false;
  }
  quad = std::move(quad_);
  return true;
}

}  // namespace

bool usgs_dem::read(std::string_view bytes, Quad& quad, std::string& why) {
  return Reader(bytes).read(quad, why);
}

bool usgs_dem::read_maybe_gzipped(std::string_view bytes, Quad& quad, std::string& why) {
  if (bytes.size() < 2 || bytes[0] != '\x1F' || bytes[1] != '\x8B')
    return read(bytes, quad, why);
  std::string inflated;
  const std::size_t limit =
      std::min(kLargestInflated, std::max<std::size_t>(bytes.size(), 1) * kMostInflatedPerByte);
  if (!archive::gunzip(bytes, limit, inflated, why))
    return false;
  return read(inflated, quad, why);
}

bool usgs_dem::looks_like_dem(std::string_view bytes) {
  long system = 0, ground = 0, elevation = 0, profiles = 0;
  return bytes.size() >= kShortestARecord && integer(bytes.substr(kSystemAt, 6), system) &&
         system >= 0 && system <= 2 && integer(bytes.substr(kGroundUnitAt, 6), ground) &&
         ground >= 0 && ground <= 3 && integer(bytes.substr(kElevationUnitAt, 6), elevation) &&
         elevation >= 1 && elevation <= 2 && integer(bytes.substr(kProfileCountAt, 6), profiles) &&
         profiles >= 1 && profiles <= kLargestSide;
}
