/*
 * Encodes a grid as big-endian tile bytes and packs byte strings into a zip archive, whose own
 * numbers are little-endian. zip makes one pass over the members, growing the local part and the
 * central directory side by side, and joins them at the end, when the directory's position is
 * known.
 */
#include "hgt_writer.h"

#include <zlib.h>

namespace {

void le16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first: 0x04034b50 goes out as the bytes 50 4B 03 04.
void le32(std::string& out, unsigned long value) {
  le16(out, static_cast<unsigned>(value & 0xFFFF));
  le16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

// Raw deflate (no zlib header), as zip archives hold it.
std::string deflate_raw(const std::string& bytes) {
  return sdts::deflated(bytes, -MAX_WBITS, Z_BEST_SPEED);
}

}  // namespace

std::string hgt::tile(const sdts::Grid& grid) {
  std::string out;
  out.reserve(grid.cells.size() * 2);
  for (std::int16_t cell : grid.cells) {
    // Unsigned, so that the shift below yields the plain high byte: -2 is 0xFFFE, written FF FE.
    const auto value = static_cast<std::uint16_t>(cell == sdts::kVoid ? kVoid : cell);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xFF);
  }
  return out;
}

std::string hgt::zip(const std::vector<Member>& members) {
  std::string out, directory;
  for (const Member& member : members) {
    const std::string data = member.deflated ? deflate_raw(member.bytes) : member.bytes;
    // Taken over the unpacked bytes, even when the member is deflated.
    unsigned long crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(member.bytes.data()),
              static_cast<uInt>(member.bytes.size()));
    if (member.wrong_crc)
      crc ^= 1;
    // Taken before the local header is appended, since the directory must point at that header's
    // first byte.
    const unsigned long offset = static_cast<unsigned long>(out.size());
    const unsigned method = member.deflated ? 8 : 0;
    // The fields both headers share: version, flags, method, time, date, CRC,
    // sizes, name length.
    std::string common;
    le16(common, 20);
    le16(common, 0);
    le16(common, method);
    le16(common, 0);
    le16(common, 0x21);  // 1 January 1980
    le32(common, crc);
    le32(common, static_cast<unsigned long>(data.size()));
    // Only the unpacked size can be overridden, and 0 counts as given; the packed size above stays
    // that of the data written.
    le32(common, static_cast<unsigned long>(member.size_given >= 0 ? member.size_given
                                                                   : member.bytes.size()));
    le16(common, static_cast<unsigned>(member.name.size()));
    le32(out, 0x04034b50);
    out += common;
    le16(out, 0);  // no extra field
    out += member.name;
    out += data;
    le32(directory, 0x02014b50);
    le16(directory, 20);  // made by
    directory += common;
    le16(directory, 0);  // extra
    le16(directory, 0);  // comment
    le16(directory, 0);  // disk
    le16(directory, 0);  // internal attributes
    le32(directory, 0);  // external attributes
    le32(directory, offset);
    directory += member.name;
  }
  // Must be read before the directory is appended: one stored member with a 5-byte name and 8
  // bytes of data gives 30 + 5 + 8 = 43.
  const unsigned long at = static_cast<unsigned long>(out.size());
  out += directory;
  le32(out, 0x06054b50);
  le16(out, 0);
  le16(out, 0);
  // The count goes in twice, for this disk and for the whole archive, which are the same here.
  le16(out, static_cast<unsigned>(members.size()));
  le16(out, static_cast<unsigned>(members.size()));
  le32(out, static_cast<unsigned long>(directory.size()));
  le32(out, at);
  le16(out, 0);  // no comment
  return out;
}
