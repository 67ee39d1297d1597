// plain_io IN OUT SIZE [ROWS COLS VALUE_BYTES]: the floors of a conversion.
// Reads IN in large blocks and writes SIZE bytes to OUT in large blocks,
// touching every byte once, as the converter reads a cel0 module and writes
// its TGA. Given a grid size, it also fills two fresh grids of ROWS x COLS
// once each in between (the elevations as read, VALUE_BYTES a cell, and the
// 16-bit heights), and writes the heights' bytes: what no conversion that
// keeps a grid of elevations and one of heights can avoid.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 7) {
    std::fprintf(stderr, "usage: plain_io IN OUT SIZE [ROWS COLS VALUE_BYTES]\n");
    return 2;
  }
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<unsigned char> block(kBlock);

  const int in = open(argv[1], O_RDONLY);
  if (in < 0)
    return 1;
  unsigned checksum = 0;  // keeps the reads from being optimised away
  for (ssize_t got; (got = read(in, block.data(), kBlock)) > 0;)
    for (ssize_t i = 0; i < got; ++i)
      checksum += block[i];
  close(in);

  for (std::size_t i = 0; i < kBlock; ++i)
    block[i] = static_cast<unsigned char>(checksum + i);
  if (argc == 7) {
    // Fresh pages, each written once, as the kernel gives them to a process;
    // the block that goes out is made of the heights, so that they are used.
    const std::size_t cells =
        std::strtoull(argv[4], nullptr, 10) * std::strtoull(argv[5], nullptr, 10);
    const std::size_t value_bytes = std::strtoull(argv[6], nullptr, 10);
    std::unique_ptr<unsigned char[]> elevations(new unsigned char[cells * value_bytes]);
    std::unique_ptr<unsigned short[]> heights(new unsigned short[cells]);
    std::memset(elevations.get(), static_cast<int>(checksum & 0xFF), cells * value_bytes);
    for (std::size_t i = 0; i < cells; ++i)
      heights[i] = static_cast<unsigned short>(elevations[i * value_bytes] + i);
    const unsigned char* height_bytes = reinterpret_cast<const unsigned char*>(heights.get());
    for (std::size_t i = 0, j = 0; cells && i < kBlock; ++i, j = j + 1 == 2 * cells ? 0 : j + 1)
      block[i] = height_bytes[j];
  }

  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return 1;
  for (long long left = std::atoll(argv[3]); left > 0;) {
    const std::size_t part = left < static_cast<long long>(kBlock) ? left : kBlock;
    if (write(out, block.data(), part) != static_cast<ssize_t>(part))
      return 1;
    left -= part;
  }
  return close(out) == 0 ? 0 : 1;
}
