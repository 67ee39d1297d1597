// grid_floor IN OUT SIZE ROWS COLS VALUE_BYTES: the floor of a conversion as
// the design makes it. Reads IN in large blocks, fills two fresh grids of
// ROWS x COLS once each (the elevations as read, VALUE_BYTES a cell, and the
// 16-bit heights), and writes SIZE bytes to OUT in large blocks: what no
// conversion that keeps a grid of elevations and one of heights can avoid.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: grid_floor IN OUT SIZE ROWS COLS VALUE_BYTES\n");
    return 2;
  }
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<unsigned char> block(kBlock);
  const std::size_t cells =
      std::strtoull(argv[4], nullptr, 10) * std::strtoull(argv[5], nullptr, 10);
  const std::size_t value_bytes = std::strtoull(argv[6], nullptr, 10);

  const int in = open(argv[1], O_RDONLY);
  if (in < 0)
    return 1;
  unsigned checksum = 0;  // keeps the reads from being optimised away
  for (ssize_t got; (got = read(in, block.data(), kBlock)) > 0;)
    for (ssize_t i = 0; i < got; ++i)
      checksum += block[i];
  close(in);

  // Fresh pages, each written once, as the kernel gives them to a process.
  std::unique_ptr<unsigned char[]> elevations(new unsigned char[cells * value_bytes]);
  std::unique_ptr<unsigned short[]> heights(new unsigned short[cells]);
  std::memset(elevations.get(), static_cast<int>(checksum & 0xFF), cells * value_bytes);
  for (std::size_t i = 0; i < cells; ++i)
    heights[i] = static_cast<unsigned short>(elevations[i * value_bytes] + i);

  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return 1;
  // The block that goes out is made of the heights, so that they are used.
  const unsigned char* height_bytes = reinterpret_cast<const unsigned char*>(heights.get());
  for (std::size_t i = 0, j = 0; i < kBlock; ++i, j = j + 1 == 2 * cells ? 0 : j + 1)
    block[i] = cells ? height_bytes[j] : 0;
  for (long long left = std::atoll(argv[3]); left > 0;) {
    const std::size_t part = left < static_cast<long long>(kBlock) ? left : kBlock;
    if (write(out, block.data(), part) != static_cast<ssize_t>(part))
      return 1;
    left -= part;
  }
  return close(out) == 0 ? 0 : 1;
}
