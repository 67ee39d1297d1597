// The zip reader. Every count and offset is checked against the archive's
// bytes before it is followed or allocated for.
#include "extensions/zip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

// The three signatures are the values le32 gives for the four marker bytes, least significant
// first. The sizes below count only the fixed part of each record; names, extra fields and
// comments of varying length follow it, so each step past a record adds their lengths.
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndSize = 22, kEntrySize = 46, kLocalSize = 30;
constexpr std::size_t kLongestComment = 65535;

// Reads bytes at and at + 1 without a bounds check, so callers first prove both lie in the
// archive. The casts to unsigned char keep a byte of 0x80 or more from sign-extending into the
// upper bits: bytes 0x50 0x4b give 0x4b50.
std::uint32_t le16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
  return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

// The end-of-directory record: the last one in the archive's final 22 bytes
// and the comment after them.
bool find_end(std::string_view archive, std::size_t& at) {
  if (archive.size() < kEndSize)
    return false;
  const std::size_t last = archive.size() - kEndSize;
  const std::size_t first = last > kLongestComment ? last - kLongestComment : 0;
  // Runs from last down to first inclusive; comparing before decrementing lets it end at 0 without
  // the unsigned index wrapping.
  for (std::size_t i = last + 1; i-- > first;) {
    // The signature alone could also occur inside the comment, so the record's own comment length
    // must reach exactly to the archive's end.
    if (le32(archive, i) == kEndOfDirectory &&
        i + kEndSize + le16(archive, i + 20) == archive.size()) {
      at = i;
      return true;
    }
  }
  return false;
}

}  // namespace

// On failure, found may already hold the entries read before the damaged one. Each entry's header
// offset is stored unchecked; unpack tests it.
bool zip::entries(std::string_view archive, std::vector<Entry>& found, std::string& why) {
  found.clear();
  std::size_t end = 0;
  if (!find_end(archive, end)) {
    why = "not a zip archive, or one cut short (no end of its directory)";
    return false;
  }
  const std::size_t count = le16(archive, end + 10);
  const std::uint64_t size = le32(archive, end + 12), offset = le32(archive, end + 16);
  if (le16(archive, end + 4) != 0 || le16(archive, end + 6) != 0) {
    why = "a zip archive split over several files";
    return false;
  }
  // Testing offset first keeps end - offset from wrapping. After both tests offset + size is at
  // most end, so the directory lies wholly before its end record.
  if (offset > end || size > end - offset) {
    why = "a zip archive whose directory runs past its end";
    return false;
  }
  std::size_t at = static_cast<std::size_t>(offset);
  const std::size_t stop = static_cast<std::size_t>(offset + size);
  for (std::size_t i = 0; i < count; ++i) {
    // at never passes stop, so the subtraction cannot wrap, and the size test comes first so that
    // le32 and the fields below stay inside the directory.
    if (stop - at < kEntrySize || le32(archive, at) != kDirectoryEntry) {
      why = "a zip archive whose directory is damaged (entry " + std::to_string(i + 1) + ")";
      return false;
    }
    const std::size_t name = le16(archive, at + 28), extra = le16(archive, at + 30),
                      comment = le16(archive, at + 32);
    if (stop - at - kEntrySize < name + extra + comment) {
      why = "a zip archive whose directory is damaged (entry " + std::to_string(i + 1) + ")";
      return false;
    }
    Entry entry;
    // Bit 0 of the general-purpose flags marks an encrypted member.
    entry.encrypted = (le16(archive, at + 8) & 1) != 0;
    entry.method = static_cast<int>(le16(archive, at + 10));
    entry.crc = le32(archive, at + 16);
    entry.packed = le32(archive, at + 20);
    entry.size = le32(archive, at + 24);
    entry.header = le32(archive, at + 42);
    entry.name.assign(archive.substr(at + kEntrySize, name));
    found.push_back(std::move(entry));
    at += kEntrySize + name + extra + comment;
  }
  return true;
}

// Use bytes only when this returns true: a failed inflate can leave partial output in it.
bool zip::unpack(std::string_view archive, const Entry& entry, std::string& bytes,
                 std::string& why) {
  const std::string named = entry.name + " in the zip archive: ";
  if (entry.encrypted) {
    why = named + "encrypted";
    return false;
  }
  if (entry.method != 0 && entry.method != 8) {
    why = named + "packed by method " + std::to_string(entry.method) + ", not stored or deflated";
    return false;
  }
  if (entry.header > archive.size() || archive.size() - entry.header < kLocalSize ||
      le32(archive, static_cast<std::size_t>(entry.header)) != kLocalHeader) {
    why = named + "its local header is missing";
    return false;
  }
  const std::size_t header = static_cast<std::size_t>(entry.header);
  // The name and extra lengths come from the local header, as its extra field can differ in length
  // from the directory's. With the header at 100, a 5-byte name and no extra field, the data
  // starts at 135.
  const std::uint64_t data =
      header + kLocalSize + le16(archive, header + 26) + le16(archive, header + 28);
  if (data > archive.size() || archive.size() - data < entry.packed) {
    why = named + "its data runs past the end of the archive";
    return false;
  }
  if (entry.size > archive.max_size() || entry.packed > UINT_MAX) {
    why = named + "larger than can be read";
    return false;
  }
  const std::string_view packed =
      archive.substr(static_cast<std::size_t>(data), static_cast<std::size_t>(entry.packed));
  if (entry.method == 0) {
    if (entry.packed != entry.size) {
      why = named + "stored with two sizes";
      return false;
    }
    bytes.assign(packed);
  } else {
    // One byte of room beyond the size: a stream that fills it unpacks to more.
    bytes.assign(static_cast<std::size_t>(entry.size) + 1, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate, as zip members carry no zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      why = named + "zlib cannot start inflating";
      return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&bytes[0]);
    stream.avail_out = static_cast<uInt>(bytes.size());
    const int status = inflate(&stream, Z_FINISH);
    const std::uint64_t out = stream.total_out;
    // Released before the status is judged, so every return below leaves no zlib state behind.
    inflateEnd(&stream);
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR) {
      why = named + "its deflated data is damaged";
      return false;
    }
    // For a size of 100 the buffer has 101 bytes: stopping at 60 without a stream end is reported
    // here, while filling all 101 falls through to the size test as "more".
    if (status != Z_STREAM_END && out <= entry.size) {
      why = named + "its deflated data ends early";
      return false;
    }
    if (out != entry.size) {
      why = named + "inflates to " + (out > entry.size ? "more" : "fewer") + " than the " +
            std::to_string(entry.size) + " bytes its directory gives";
      return false;
    }
    bytes.resize(static_cast<std::size_t>(entry.size));
  }
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  if (crc != entry.crc) {
    why = named + "its CRC-32 does not agree with its bytes";
    bytes.clear();
    return false;
  }
  return true;
}
