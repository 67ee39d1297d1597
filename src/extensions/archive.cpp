// The tar archive of a transfer, gzipped or not.
//
// A tar archive is a sequence of 512-byte blocks: each member is a header
// block (its name in bytes 0-99, its size in octal digits in bytes
// 124-135, the checksum of the header in bytes 148-155, its kind in byte
// 156, and in the POSIX ustar form a prefix of the name in bytes 345-499),
// then its bytes padded to whole blocks. Two blocks of zeros end it. The
// sizes are checked against what the archive holds, so no header can make
// the reader look outside it, and the inflated bytes are bounded by the
// gzip stream's own size, so no stream can take memory out of proportion
// to it: the members are the archive's bytes once more, and nothing else
// is kept of it.
#include "archive.h"

#include <algorithm>
#include <cctype>
#include <zlib.h>

#include "files.h"
#include "paths.h"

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

std::string lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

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

}  // namespace

bool archive::is_archive_name(const std::string& path) {
  const std::string name = lower(path);
  return ends_with(name, ".tar.gz") || ends_with(name, ".tgz") || ends_with(name, ".tar");
}

std::string archive::stem(const std::string& path) {
  const std::string name = paths::name_of(path);
  const std::string stem = name.substr(0, name.find('.'));
  return stem.empty() ? "transfer" : stem;  // ".tar.gz" names no transfer of its own
}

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
  std::string chunk(std::size_t{1} << 20, '\0');
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(&chunk[0]);
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = chunk.size() - stream.avail_out;
    if (bytes.size() + produced > limit) {
      status = Z_MEM_ERROR;
      break;
    }
    bytes.append(chunk, 0, produced);
    if (status == Z_BUF_ERROR && stream.avail_in == 0)
      break;  // the stream ends before its end
    if (status == Z_OK && produced == 0 && stream.avail_in == 0)
      break;
    // A gzip file may be several members one after another: each inflates
    // in turn.
    if (status == Z_STREAM_END && stream.avail_in >= 2 && stream.next_in[0] == 0x1F &&
        stream.next_in[1] == 0x8B && inflateReset(&stream) == Z_OK)
      status = Z_OK;
  }
  inflateEnd(&stream);
  if (status == Z_STREAM_END)
    return true;
  why = status == Z_MEM_ERROR    ? "it inflates to more than such an archive can hold"
        : status == Z_DATA_ERROR ? "corrupt gzip data"
                                 : "the gzip data ends early";
  bytes.clear();
  return false;
}

bool archive::regular_members(std::string_view tar,
                              std::vector<std::pair<std::string, std::string>>& files,
                              std::string& why) {
  files.clear();
  std::size_t at = 0;
  std::size_t members = 0;
  while (at + kBlock <= tar.size()) {
    const std::string_view header = tar.substr(at, kBlock);
    if (all_zero(header))
      return true;  // the end of the archive
    unsigned long long size;
    if (!checksum_holds(header) || !octal_field(header, 124, 12, size)) {
      why = "a damaged tar header at byte " + std::to_string(at);
      return false;
    }
    if (++members > kMostMembers) {
      why = "more members than a transfer has";
      return false;
    }
    at += kBlock;
    const char kind = header[156];
    // Links, devices, folders and FIFOs carry no data; every other kind
    // does, and its data is passed over unless it is a regular file.
    const bool has_data = !(kind >= '1' && kind <= '6');
    const std::size_t data =
        has_data ? static_cast<std::size_t>(std::min<unsigned long long>(size, tar.size())) : 0;
    if (has_data && size > tar.size() - at) {
      why = "a member larger than the archive holds (it ends early)";
      return false;
    }
    if (kind == '0' || kind == '\0' || kind == '7') {
      std::string path = text_field(header, 0, 100);
      if (text_field(header, 257, 6) == "ustar" && !text_field(header, 345, 155).empty())
        path = text_field(header, 345, 155) + "/" + path;
      const std::string name = path.substr(path.find_last_of('/') + 1);
      if (!name.empty() && name != "." && name != "..") {
        for (const auto& file : files) {
          if (file.first == name) {
            why = "two members named " + name;
            return false;
          }
        }
        files.emplace_back(name, std::string(tar.substr(at, data)));
      }
    }
    at += (data + kBlock - 1) / kBlock * kBlock;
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
  if (is_gzip(bytes) || ends_with(lower(path), ".gz") || ends_with(lower(path), ".tgz")) {
    std::string tar;
    const std::size_t limit = std::min(kLargestArchive, bytes.size() * kMostInflatedPerByte);
    if (!gunzip(bytes, limit, tar, why)) {
      why = path + ": " + why;
      return false;
    }
    bytes.swap(tar);
  }
  std::vector<std::pair<std::string, std::string>> members;
  if (!regular_members(bytes, members, why)) {
    why = path + ": " + why;
    return false;
  }
  std::string().swap(bytes);  // the members hold the bytes now
  files::hold_folder(path, std::move(members));
  return true;
}
