// least_work [--gz] [--also SIZE FILE]... IN OUT SIZE ROWS COLS VALUE_BYTES 4k|2m
//            [IN OUT]...
//
// The least work a whole-grid conversion needs. Reads IN a megabyte at a
// time straight into a fresh grid of ROWS x COLS elevations (VALUE_BYTES a
// cell), fills a fresh grid of 16-bit heights from it with one load and one
// store a cell, and writes SIZE bytes of the heights to OUT a megabyte at a
// time: no byte summed, nothing zeroed, nothing the conversion does not
// need. The grids lie on 4 KiB pages, or on the 2 MiB pages the converter
// asks for. Each file is written as the converter must write it: to a new
// file beside it, renamed over the earlier one once whole.
//
// --gz: each IN is a gzipped tar of a transfer, inflated by zlib into one
// buffer the size its gzip trailer gives; the elevations are taken from its
// member named ...cel0.ddf. --also SIZE FILE: after the image, SIZE bytes
// of the heights to FILE too (a scene's other files). Further IN OUT pairs
// are further quads of the same size converted in the same process into the
// same grids, as a batch would.
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A fresh block of `bytes` on pages of the size asked for.
void* fresh(std::size_t bytes, bool huge) {
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, std::max<std::size_t>(bytes, 1)) != 0)
    std::exit(1);
  madvise(block, bytes / kHugePage * kHugePage, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  return block;
}

// Reads the file at `path` into `into`, up to `bytes`; false if it does not open.
bool read_plain(const char* path, unsigned char* into, std::size_t bytes) {
  const int in = open(path, O_RDONLY);
  if (in < 0)
    return false;
  std::size_t filled = 0;
  for (ssize_t got;
       filled < bytes && (got = read(in, into + filled, std::min(kBlock, bytes - filled))) > 0;)
    filled += static_cast<std::size_t>(got);
  close(in);
  return true;
}

// Inflates the gzipped tar at `path` into one buffer sized from its trailer
// and copies up to `bytes` of its cel0 member into `into`.
bool read_gzipped_tar(const char* path, unsigned char* into, std::size_t bytes) {
  std::vector<unsigned char> packed;
  const int in = open(path, O_RDONLY);
  if (in < 0)
    return false;
  unsigned char block[1 << 16];
  for (ssize_t got; (got = read(in, block, sizeof block)) > 0;)
    packed.insert(packed.end(), block, block + got);
  close(in);
  if (packed.size() < 18)
    return false;
  const unsigned char* tail = packed.data() + packed.size() - 4;
  const std::size_t size = tail[0] | tail[1] << 8 | tail[2] << 16 | std::size_t{tail[3]} << 24;
  std::unique_ptr<unsigned char[]> tar(new unsigned char[size]);
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
    return false;
  stream.next_in = packed.data();
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = tar.get();
  stream.avail_out = static_cast<uInt>(size);
  const bool inflated = inflate(&stream, Z_FINISH) == Z_STREAM_END;
  inflateEnd(&stream);
  if (!inflated)
    return false;
  for (std::size_t at = 0; at + 512 <= size && tar[at] != 0;) {
    const std::string name(reinterpret_cast<const char*>(&tar[at]),
                           strnlen(reinterpret_cast<const char*>(&tar[at]), 100));
    const std::size_t length =
        std::strtoull(reinterpret_cast<const char*>(&tar[at + 124]), nullptr, 8);
    if (name.size() >= 8 && strcasecmp(name.c_str() + name.size() - 8, "cel0.ddf") == 0) {
      std::memcpy(into, &tar[at + 512], std::min({bytes, length, size - at - 512}));
      return true;
    }
    at += 512 + (length + 511) / 512 * 512;
  }
  return false;
}

// Writes `size` bytes of `held` (repeated as needed) to the file at `path`,
// through a new file renamed over it.
bool write_heights(const char* path, const unsigned char* bytes, std::size_t held, long long size) {
  const std::string whole = std::string(path) + ".whole";
  const int out = open(whole.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return false;
  held = std::max<std::size_t>(held, 1);
  std::size_t at = 0;
  for (long long left = size; left > 0;) {
    const std::size_t part = std::min({static_cast<std::size_t>(left), kBlock, held - at});
    if (write(out, bytes + at, part) != static_cast<ssize_t>(part))
      return false;
    left -= static_cast<long long>(part);
    at = at + part == held ? 0 : at + part;
  }
  return close(out) == 0 && rename(whole.c_str(), path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool gzipped = false;
  std::vector<std::pair<long long, const char*>> also;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "--gz") == 0)
      gzipped = true;
    else if (std::strcmp(argv[first], "--also") == 0 && first + 2 < argc) {
      also.emplace_back(std::atoll(argv[first + 1]), argv[first + 2]);
      first += 2;
    } else
      break;
  }
  if (argc - first < 7 || (argc - first - 7) % 2 != 0) {
    std::fprintf(stderr, "usage: least_work [--gz] [--also SIZE FILE]... IN OUT SIZE ROWS COLS "
                         "VALUE_BYTES 4k|2m [IN OUT]...\n");
    return 2;
  }
  char** arg = argv + first;
  const long long size = std::atoll(arg[2]);
  const std::size_t cells = std::strtoull(arg[3], nullptr, 10) * std::strtoull(arg[4], nullptr, 10);
  const std::size_t value_bytes = std::strtoull(arg[5], nullptr, 10);
  const bool huge = std::strcmp(arg[6], "2m") == 0;
  auto* elevations = static_cast<unsigned char*>(fresh(cells * value_bytes, huge));
  auto* heights = static_cast<unsigned short*>(fresh(cells * 2, huge));

  std::vector<std::pair<const char*, const char*>> quads{{arg[0], arg[1]}};
  for (int k = first + 7; k + 1 < argc; k += 2)
    quads.emplace_back(argv[k], argv[k + 1]);
  for (const auto& [in, out] : quads) {
    if (!(gzipped ? read_gzipped_tar : read_plain)(in, elevations, cells * value_bytes))
      return 1;
    for (std::size_t i = 0; i < cells; ++i)
      heights[i] = static_cast<unsigned short>(elevations[i * value_bytes]);
    const auto* bytes = reinterpret_cast<const unsigned char*>(heights);
    if (!write_heights(out, bytes, cells * 2, size))
      return 1;
    for (const auto& [bytes_also, file] : also)
      if (!write_heights(file, bytes, cells * 2, bytes_also))
        return 1;
  }
  return 0;
}
