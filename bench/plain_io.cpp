// plain_io IN OUT SIZE: the floor for a conversion. Reads IN in large blocks
// and writes SIZE bytes to OUT in large blocks, touching every byte once, as
// the converter reads a cel0 module and writes its TGA.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: plain_io IN OUT SIZE\n");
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

  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
    return 1;
  for (std::size_t i = 0; i < kBlock; ++i)
    block[i] = static_cast<unsigned char>(checksum + i);
  for (long long left = std::atoll(argv[3]); left > 0;) {
    const std::size_t part = left < static_cast<long long>(kBlock) ? left : kBlock;
    if (write(out, block.data(), part) != static_cast<ssize_t>(part))
      return 1;
    left -= part;
  }
  return close(out) == 0 ? 0 : 1;
}
