// Writes SRTM tiles as the converter reads them: a .hgt file of 16-bit
// elevations, most significant byte first, rows from the north, and zip
// archives holding it, stored or deflated. Used by the tests.
#ifndef KALVERON_HGT_WRITER_H
#define KALVERON_HGT_WRITER_H

#include <string>
#include <vector>

#include "sdts_writer.h"

namespace hgt {

// The void of a tile.
constexpr std::int16_t kVoid = -32768;

// The bytes of a .hgt file of `grid`: its cells as they stand, its void
// cells (sdts::kVoid) the tile's void.
std::string tile(const sdts::Grid& grid);

// A member of a zip archive: its name and bytes, stored or deflated, and
// optionally a CRC-32 that does not agree with the bytes, or an unpacked
// size in its headers other than the bytes' own.
struct Member {
  std::string name;
  std::string bytes;
  bool deflated = true;
  bool wrong_crc = false;
  long long size_given = -1;  // -1: the bytes' own size
};

// A zip archive of the members, in order: their local headers and data,
// then the central directory and its end.
std::string zip(const std::vector<Member>& members);

}  // namespace hgt

#endif
