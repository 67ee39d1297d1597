// least_work IN OUT SIZE ROWS COLS VALUE_BYTES 4k|2m: the least work a
// whole-grid conversion needs. Reads IN a megabyte at a time straight into a
// fresh grid of ROWS x COLS elevations (VALUE_BYTES a cell), fills a fresh
// grid of 16-bit heights from it with one load and one store a cell, and
// writes SIZE bytes of the heights to OUT a megabyte at a time: no byte
// summed, nothing zeroed, nothing the conversion does not need. The grids
// lie on 4 KiB pages, or on the 2 MiB pages the converter asks for.
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: least_work IN OUT SIZE ROWS COLS VALUE_BYTES 4k|2m\n");
    return 2;
  }
  const std::size_t cells =
      std::strtoull(argv[4], nullptr, 10) * std::strtoull(argv[5], nullptr, 10);
  const std::size_t value_bytes = std::strtoull(argv[6], nullptr, 10);
  const bool huge = std::strcmp(argv[7], "2m") == 0;
  auto* elevations = static_cast<unsigned char*>(fresh(cells * value_bytes, huge));
  auto* heights = static_cast<unsigned short*>(fresh(cells * 2, huge));

  const int in = open(argv[1], O_RDONLY);
  if (in < 0)
    return 1;
  std::size_t filled = 0;
  for (ssize_t got;
       filled < cells * value_bytes &&
       (got = read(in, elevations + filled, std::min(kBlock, cells * value_bytes - filled))) > 0;)
    filled += static_cast<std::size_t>(got);
  close(in);

  for (std::size_t i = 0; i < cells; ++i)
    heights[i] = static_cast<unsigned short>(elevations[i * value_bytes]);

  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return 1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(heights);
  const std::size_t held = std::max<std::size_t>(cells * 2, 1);
  std::size_t at = 0;
  for (long long left = std::atoll(argv[3]); left > 0;) {
    const std::size_t part =
        std::min({static_cast<std::size_t>(left), kBlock, cells ? held - at : std::size_t{0}});
    if (part == 0 || write(out, bytes + at, part) != static_cast<ssize_t>(part))
      return 1;
    left -= static_cast<long long>(part);
    at = at + part == held ? 0 : at + part;
  }
  return close(out) == 0 ? 0 : 1;
}
