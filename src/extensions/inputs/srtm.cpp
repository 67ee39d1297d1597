// The SRTM tile reader: the size tells the resolution, the name the place.
#include "extensions/inputs/srtm.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <vector>

#include "extensions/archive.h"
#include "extensions/zip.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr int kSizes[] = {1201, 3601};
constexpr std::size_t kLargestTile = 2u * 3601 * 3601;
// A zip of a tile holds its .hgt and perhaps a few small files beside it.
constexpr std::size_t kLargestZip = kLargestTile + (16u << 20);

// The tile's size for so many bytes; 0 when they are no tile's.
int size_for(std::uint64_t bytes) {
  for (int size : kSizes)
    if (bytes == 2ull * size * size)
      return size;
  return 0;
}

std::string wrong_size(std::uint64_t bytes) {
  return std::to_string(bytes) +
         " bytes, not a tile of 1201 x 1201 or 3601 x 3601 16-bit elevations";
}

// The .hgt member of a zip archive named by the tile's `corner`, unpacked:
// its one .hgt member, unless that is named by another corner, or of
// several the one named by this corner.
bool unzip_tile(const std::string& archive, const srtm::Corner& corner, std::string& cells,
                std::string& why) {
  std::vector<zip::Entry> entries;
  if (!zip::entries(archive, entries, why))
    return false;
  std::vector<const zip::Entry*> tiles;
  const zip::Entry* tile = nullptr;
  for (const zip::Entry& entry : entries) {
    if (!paths::ends_in(entry.name, ".hgt"))
      continue;
    tiles.push_back(&entry);
    srtm::Corner named;
    if (srtm::corner_of(entry.name, named) && named.latitude == corner.latitude &&
        named.longitude == corner.longitude && !tile)
      tile = &entry;
  }
  if (tiles.empty()) {
    why = "a zip archive without a .hgt tile in it";
    return false;
  }
  srtm::Corner named;
  if (!tile && tiles.size() == 1 && !srtm::corner_of(tiles[0]->name, named))
    tile = tiles[0];  // the one tile, of a name that gives no corner
  if (!tile) {
    why = tiles.size() == 1
              ? "a zip archive whose tile " + tiles[0]->name +
                    " lies at another corner than its name's"
              : "a zip archive of " + std::to_string(tiles.size()) + " tiles (" + tiles[0]->name +
                    ", " + tiles[1]->name + (tiles.size() > 2 ? ", ..." : "") +
                    "), none at its name's corner";
    return false;
  }
  if (size_for(tile->size) == 0) {
    why = tile->name + " in the zip archive: " + wrong_size(tile->size);
    return false;
  }
  return zip::unpack(archive, *tile, cells, why);
}

}  // namespace

bool srtm::is_zip_name(const std::string& path) {
  return paths::ends_in(path, ".zip");
}

bool srtm::is_tile_name(const std::string& path) {
  Corner corner;
  return paths::ends_in(path, ".hgt") || paths::ends_in(path, ".hgt.zip") ||
         (paths::ends_in(path, ".zip") && corner_of(path, corner));
}

bool srtm::corner_of(const std::string& path, Corner& corner) {
  const std::string name = paths::name_of(path);
  if (name.size() < 7)
    return false;
  const char ns = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  const char ew = static_cast<char>(std::toupper(static_cast<unsigned char>(name[3])));
  auto digits = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i])))
        return -1;
      value = value * 10 + (name[i] - '0');
    }
    return value;
  };
  const int latitude = digits(1, 2), longitude = digits(4, 3);
  // The corner ends the name's first word: a dot, or the space, bracket or
  // underscore of a copy's name ("N39W106 (1).hgt.zip", "N39W106_v2.hgt").
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W') || latitude < 0 || longitude < 0 ||
      (name.size() > 7 && std::isalnum(static_cast<unsigned char>(name[7]))))
    return false;
  corner.latitude = ns == 'N' ? latitude : -latitude;
  corner.longitude = ew == 'E' ? longitude : -longitude;
  return corner.latitude >= -90 && corner.latitude < 90 && corner.longitude >= -180 &&
         corner.longitude < 180;
}

std::int16_t srtm::Tile::at(int row, int col) const {
  const std::size_t i = 2 * (static_cast<std::size_t>(row) * size + col);
  return static_cast<std::int16_t>(static_cast<unsigned char>(cells[i]) << 8 |
                                   static_cast<unsigned char>(cells[i + 1]));
}

bool srtm::read_tile(const std::string& path, Tile& tile, std::string& why) {
  if (files::kind_of(path) == files::Kind::none) {
    why = path + ": " + files::open_failure(ENOENT);
    return false;
  }
  if (!corner_of(path, tile.corner)) {
    why = path + ": the name does not begin with the tile's south-west corner (as N39W106)";
    return false;
  }
  const bool zipped = is_zip_name(path);
  std::string bytes;
  if (!files::read_whole(path, zipped ? kLargestZip : kLargestTile + 1, bytes)) {
    files::InputFile file;
    why = path + ": " +
          (file.open(path.c_str()) ? (zipped ? "larger than a zip of a tile can be"
                                             : wrong_size(static_cast<std::uint64_t>(file.size())))
                                   : files::open_failure(file.open_error()));
    return false;
  }
  if (zipped) {
    std::string cells;
    if (!unzip_tile(bytes, tile.corner, cells, why)) {
      why = path + ": " + why;
      return false;
    }
    bytes.swap(cells);
  }
  tile.size = size_for(bytes.size());
  if (tile.size == 0) {
    why = path + ": " + wrong_size(bytes.size());
    return false;
  }
  tile.arc_seconds = tile.size == 1201 ? 3 : 1;
  tile.cells.swap(bytes);
  return true;
}

scene::Setting srtm::scene_setting(const Tile& tile) {
  return scene_setting(tile.arc_seconds, tile.corner, tile.corner.latitude + 0.5);
}

scene::Setting srtm::scene_setting(int arc_seconds, Corner south_west, double middle_latitude) {
  // WGS84: the semi-major axis and the first eccentricity squared.
  constexpr double a = 6378137.0, e2 = 0.00669437999014;
  constexpr double pi = 3.14159265358979323846;
  const double middle = middle_latitude * pi / 180;
  const double w = 1 - e2 * std::sin(middle) * std::sin(middle);
  const double meridian = a * (1 - e2) / (w * std::sqrt(w));  // radius of curvature north-south
  const double normal = a / std::sqrt(w);                     // and east-west
  const double cell = arc_seconds / 3600.0 * pi / 180;        // radians
  scene::Setting setting;
  setting.cell_x = normal * std::cos(middle) * cell;
  setting.cell_y = meridian * cell;
  setting.cell_from = "at its middle latitude";
  setting.geographic = true;
  setting.datum = "WGS84";
  setting.latitude = south_west.latitude;
  setting.longitude = south_west.longitude;
  return setting;
}
