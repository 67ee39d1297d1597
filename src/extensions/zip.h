// A zip archive read in memory: its central directory, and a member's bytes
// through its local header, stored or inflated with zlib (raw deflate), their
// CRC-32 checked. Nothing is unpacked to disk.
#ifndef KALVERON_ZIP_H
#define KALVERON_ZIP_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zip {

// A member as the central directory gives it.
struct Entry {
  std::string name;  // its path in the archive
  int method = 0;    // 0 stored, 8 deflated; others are not read
  std::uint32_t crc = 0;
  std::uint64_t packed = 0, size = 0;  // its bytes in the archive, and unpacked
  std::uint64_t header = 0;            // where its local header starts
  bool encrypted = false;
};

// The members the central directory lists. False with the reason in `why`
// when there is no end-of-directory record, or the directory runs past the
// archive or holds a damaged entry.
bool entries(std::string_view archive, std::vector<Entry>& found, std::string& why);

// The bytes of `entry`, which must unpack to exactly entry.size bytes (the
// caller checks that size before asking, so that no member unpacks to more
// than it allows). False with the reason in `why` when the local header is
// missing or its data runs past the archive, the member is encrypted or of
// another method, the deflated data is damaged or unpacks to another size,
// or the CRC-32 does not agree.
bool unpack(std::string_view archive, const Entry& entry, std::string& bytes, std::string& why);

}  // namespace zip

#endif
