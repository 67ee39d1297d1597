// The tar archive of a transfer, gzipped or not.
//
// A tar archive is a sequence of 512-byte blocks: each member is a header
// block (its name in bytes 0-99, its size in octal digits in bytes
// 124-135, the checksum of the header in bytes 148-155, its kind in byte
// 156, and in the POSIX ustar form a prefix of the name in bytes 345-499),
// then its bytes padded to whole blocks. Two blocks of zeros end it. A path
// too long for those fields, or not in ASCII, comes in a record of its own
// ahead of its member, made like a member: GNU tar's long name (kind 'L',
// its data the path) or a POSIX extended header (kind 'x', its data records
// of "path=" and others). The sizes are checked against what the archive
// holds, so no header or record can make the reader look outside it, and
// the inflated bytes are bounded by the gzip stream's own size, so no
// stream can take memory out of proportion to it: the members are the
// archive's bytes once more, and nothing else is kept of it.
#include "extensions/archive.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string_view>
#include <zlib.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kBlock = 512;

// gzip compresses at most about 1032 to 1; anything that inflates further
// is no honest archive. A transfer of the largest grid the format carries
// (32767 x 499) holds some 33 MB, a 10 m quad's 7 MB: an archive, or what
// it inflates to, of more than 256 MiB is no transfer.
constexpr std::size_t kMostInflatedPerByte = 1100;
constexpr std::size_t kLargestArchive = std::size_t{256} << 20;

// A transfer has some twenty modules; an archive of very many more is not one.
constexpr std::size_t kMostMembers = 4096;

bool is_gzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// A header's text field: up to its first NUL.
std::string text_field(std::string_view header, std::size_t at, std::size_t width) {
  const std::string_view field = header.substr(at, width);
  return std::string(field.substr(0, field.find('\0')));
}

// A header's octal number: optional spaces, octal digits, then a NUL or a
// space. False for anything else (base-256 sizes of huge members among it).
bool octal_field(std::string_view header, std::size_t at, std::size_t width,
                 unsigned long long& value) {
  const std::string_view field = header.substr(at, width);
  std::size_t k = 0;
  while (k < field.size() && field[k] == ' ')
    ++k;
  value = 0;
  std::size_t digits = 0;
  for (; k < field.size() && field[k] >= '0' && field[k] <= '7'; ++k, ++digits) {
    if (digits >= 21)
      return false;
    value = value * 8 + static_cast<unsigned>(field[k] - '0');
  }
  for (; k < field.size(); ++k)
    if (field[k] != ' ' && field[k] != '\0')
      return false;
  return digits > 0;
}

// The header's checksum: the sum of its bytes, the checksum field counted as
// eight spaces.
bool checksum_holds(std::string_view header) {
  unsigned long long stored;
  if (!octal_field(header, 148, 8, stored))
    return false;
  unsigned long long sum = 0;
  for (std::size_t k = 0; k < kBlock; ++k)
    sum += k >= 148 && k < 156 ? ' ' : static_cast<unsigned char>(header[k]);
  return sum == stored;
}

bool all_zero(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
}

// What the records ahead of a member say of it: a GNU long name, and a POSIX
// extended header's path and size, which stand for its header's. `what` and
// `at` name the first of them, for an archive that ends before its member.
struct Pending {
  std::string_view long_name, path;
  bool has_long_name = false, has_path = false, has_size = false;
  unsigned long long size = 0;
  const char* what = nullptr;
  std::size_t at = 0;
};

// A decimal number of nothing but digits, at most `most`.
bool decimal(std::string_view text, unsigned long long most, unsigned long long& value) {
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > most / 10 || digit > most - value * 10)
      return false;
    value = value * 10 + digit;
  }
  return !text.empty();
}

// An extended header's records, each "LENGTH KEYWORD=VALUE\n" with LENGTH the
// decimal length of the whole record. Its path and size are kept (an empty
// value drops an earlier one); other keywords are passed over. False when a
// record is malformed or runs past the header's data.
bool read_extended_header(std::string_view data, Pending& pending) {
  while (!data.empty()) {
    const std::size_t space = data.find(' ');
    unsigned long long length;
    if (space == std::string_view::npos || !decimal(data.substr(0, space), data.size(), length) ||
        length < space + 3 || data[length - 1] != '\n')
      return false;
    const std::string_view record = data.substr(space + 1, length - space - 2);
    data.remove_prefix(length);
    const std::size_t equals = record.find('=');
    if (equals == std::string_view::npos || equals == 0)
      return false;
    const std::string_view keyword = record.substr(0, equals);
    const std::string_view value = record.substr(equals + 1);
    if (keyword == "path") {
      pending.path = value;
      pending.has_path = !value.empty();
    } else if (keyword == "size") {
      pending.has_size = !value.empty();
      if (pending.has_size && !decimal(value, ~0ULL, pending.size))
        return false;
    }
  }
  return true;
}

// A member's name: the last part of its path, which an extended header's
// path gives, or else a long name, or else the header (its name field,
// joined to its prefix field in the POSIX ustar form). A path read from
// records ends at its first NUL, as a name in a header field does.
std::string name_of(const Pending& pending, std::string_view header) {
  std::string_view path;
  std::string joined;
  if (pending.has_path || pending.has_long_name) {
    path = pending.has_path ? pending.path : pending.long_name;
    path = path.substr(0, path.find('\0'));
  } else {
    joined = text_field(header, 0, 100);
    if (text_field(header, 257, 6) == "ustar" && !text_field(header, 345, 155).empty())
      joined = text_field(header, 345, 155) + "/" + joined;
    path = joined;
  }
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Compared in place, allocating nothing: a run lets its archive go after its
// outputs have their names, where nothing may fail.
bool archive::is_archive_name(const std::string& path) {
  return paths::ends_in(path, ".tar.gz") || paths::ends_in(path, ".tgz") ||
         paths::ends_in(path, ".tar");
}

std::string archive::stem(const std::string& path) {
  const std::string name = paths::name_of(path);
  const std::string stem = name.substr(0, name.find('.'));
  return stem.empty() ? "transfer" : stem;  // ".tar.gz" names no transfer of its own
}

namespace {

// The size a gzip stream's trailer gives for the bytes of its last member,
// modulo 4 GiB: its last four bytes, least significant first; 0 for a
// stream too short to hold one.
std::size_t trailer_size(std::string_view gzip) {
  if (gzip.size() < 18)
    return 0;
  std::size_t size = 0;
  for (std::size_t k = 1; k <= 4; ++k)
    size = size << 8 | static_cast<unsigned char>(gzip[gzip.size() - k]);
  return size;
}

}  // namespace

bool archive::gunzip(std::string_view gzip, std::size_t limit, std::string& bytes,
                     std::string& why) {
  bytes.clear();
  if (!is_gzip(gzip)) {
    why = "not a gzip file";
    return false;
  }
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    why = "the inflater cannot be started";
    return false;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(gzip.size(), UINT32_MAX));
  // The bytes are inflated in place, into room for what the gzip trailer
  // says the stream holds (at most `limit` and one byte more, so that a
  // stream that holds more is found out, and at most 64 bytes a byte of the
  // stream, more than the modules and elevations deflate to, so that a
  // trailer that lies takes little), grown when it holds more.
  const std::size_t room = limit < SIZE_MAX ? limit + 1 : limit;
  constexpr std::size_t kLikelyPerByte = 64;
  const std::size_t guess =
      std::min(trailer_size(gzip), std::max(gzip.size(), std::size_t{1} << 14) * kLikelyPerByte) +
      1;
  std::size_t produced = 0;
  bytes.resize(std::min(std::max<std::size_t>(guess, 4096), room));
  int status = Z_OK;
  while (status == Z_OK) {
    if (produced == bytes.size())
      bytes.resize(std::min(bytes.size() * 2, std::max(room, bytes.size() + 1)));
    stream.next_out = reinterpret_cast<Bytef*>(&bytes[produced]);
    stream.avail_out =
        static_cast<uInt>(std::min<std::size_t>(bytes.size() - produced, UINT32_MAX));
    const uInt offered = stream.avail_out;
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = offered - stream.avail_out;
    produced += made;
    if (produced > limit) {
      status = Z_MEM_ERROR;
      break;
    }
    if (status == Z_BUF_ERROR && stream.avail_in == 0)
      break;  // the stream ends before its end
    if (status == Z_OK && made == 0 && stream.avail_in == 0)
      break;
    // A gzip file may be several members one after another: each inflates
    // in turn.
    if (status == Z_STREAM_END && stream.avail_in >= 2 && stream.next_in[0] == 0x1F &&
        stream.next_in[1] == 0x8B && inflateReset(&stream) == Z_OK)
      status = Z_OK;
  }
  inflateEnd(&stream);
  if (status == Z_STREAM_END) {
    bytes.resize(produced);
    return true;
  }
  why = status == Z_MEM_ERROR    ? "it inflates to more than such an archive can hold"
        : status == Z_DATA_ERROR ? "corrupt gzip data"
                                 : "the gzip data ends early";
  bytes.clear();
  return false;
}

bool archive::regular_members(std::string_view tar,
                              std::vector<std::pair<std::string, std::string_view>>& files,
                              std::string& why) {
  files.clear();
  std::size_t at = 0;
  std::size_t members = 0;
  Pending pending;
  while (at + kBlock <= tar.size()) {
    const std::string_view header = tar.substr(at, kBlock);
    if (all_zero(header)) {
      if (pending.what != nullptr) {
        why = std::string(pending.what) + " at byte " + std::to_string(pending.at) +
              " belongs to no member";
        return false;
      }
      return true;  // the end of the archive
    }
    unsigned long long size;
    if (!checksum_holds(header) || !octal_field(header, 124, 12, size)) {
      why = "a damaged tar header at byte " + std::to_string(at);
      return false;
    }
    if (++members > kMostMembers) {
      why = "more members than a transfer has";
      return false;
    }
    const std::size_t header_at = at;
    at += kBlock;
    const char kind = header[156];
    // GNU's long names and long link names, and POSIX extended headers for
    // the next member ('X' Solaris's older name for them) or for all (global,
    // 'g': passed over, since it could only rename every member alike).
    const bool is_long_name = kind == 'L' || kind == 'K';
    const bool is_extended = kind == 'x' || kind == 'X';
    const bool is_record = is_long_name || is_extended || kind == 'g';
    if (!is_record && pending.has_size)
      size = pending.size;
    // Links, devices, folders and FIFOs carry no data; every other kind
    // does, and its data is passed over unless it is a regular file.
    const bool has_data = !(kind >= '1' && kind <= '6');
    if (has_data && size > tar.size() - at) {
      why = "a member larger than the archive holds (it ends early)";
      return false;
    }
    const std::string_view data = tar.substr(at, has_data ? static_cast<std::size_t>(size) : 0);
    at += (data.size() + kBlock - 1) / kBlock * kBlock;
    if (is_record) {
      if (pending.what == nullptr && kind != 'g') {
        pending.what = kind == 'L'   ? "a long name"
                       : kind == 'K' ? "a long link name"
                                     : "an extended header";
        pending.at = header_at;
      }
      if (kind == 'L') {
        pending.long_name = data;
        pending.has_long_name = true;
      } else if (is_extended && !read_extended_header(data, pending)) {
        why = "a damaged extended header at byte " + std::to_string(header_at);
        return false;
      }
      continue;
    }
    if (kind == '0' || kind == '\0' || kind == '7') {
      const std::string name = name_of(pending, header);
      if (!name.empty() && name != "." && name != "..") {
        for (const auto& file : files) {
          if (file.first == name) {
            why = "two members named " + name;
            return false;
          }
        }
        files.emplace_back(name, data);
      }
    }
    pending = Pending();  // they were this member's
  }
  why = tar.empty()        ? "an empty file"
        : at == tar.size() ? "the archive ends early (without its closing blocks)"
                           : "not a tar archive, or one that ends early";
  return false;
}

bool archive::hold_as_folder(const std::string& path, std::string& why) {
  std::string bytes;
  if (!files::read_whole(path, kLargestArchive, bytes)) {
    files::InputFile file;
    why = path + ": " +
          (file.open(path.c_str()) ? "larger than a transfer's archive can be"
                                   : files::open_failure(file.open_error()));
    return false;
  }
  if (is_gzip(bytes) || paths::ends_in(path, ".gz") || paths::ends_in(path, ".tgz")) {
    std::string tar;
    const std::size_t limit = std::min(kLargestArchive, bytes.size() * kMostInflatedPerByte);
    if (!gunzip(bytes, limit, tar, why)) {
      why = path + ": " + why;
      return false;
    }
    bytes.swap(tar);
  }
  // The members are held as parts of the archive's bytes, which they keep.
  const auto tar = std::make_shared<const std::string>(std::move(bytes));
  std::vector<std::pair<std::string, std::string_view>> members;
  if (!regular_members(*tar, members, why)) {
    why = path + ": " + why;
    return false;
  }
  files::hold_folder(path, tar, std::move(members));
  return true;
}
