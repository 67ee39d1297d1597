// The heights of 16-bit cell values. A value's height is its scaled sum in
// extended precision, truncated; a quad's valid values lie between its
// lowest and highest elevation, so their heights are computed once into a
// table and each cell takes its height by one look-up: a plain loop, and
// the same in AVX2 vectors of eight that gather eight heights at once,
// chosen at run time where the processor has them. Both give the same
// heights for every input.
#ifndef KALVERON_HEIGHTS16_H
#define KALVERON_HEIGHTS16_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace heights16 {

// The height of one raw value: void below -1000; otherwise raw * slope +
// intercept, exact in extended precision, truncated toward zero, the low
// 16 bits kept (a negative result wraps, -1 becoming 65535).
std::uint16_t height_of(int raw, float slope, float intercept);

// The heights of the values from `lowest` to `highest` (none when highest
// is below lowest), each in the low half of a 32-bit entry, as a gather
// loads them; a value outside has its height computed where it stands.
struct Table {
  Table(int lowest, int highest, float slope, float intercept);
  std::uint16_t of(int raw) const;  // the height of any value

  int lowest;
  unsigned span;  // values in the table
  float slope, intercept;
  std::vector<std::uint32_t> heights;
};

// Writes the heights of `count` raw values to `to`.
void map_plain(const std::int16_t* raw, std::size_t count, std::uint16_t* to, const Table& table);
// The same eight values at a time (the rest plainly); plain where there
// are no AVX2 vectors.
void map_vector(const std::int16_t* raw, std::size_t count, std::uint16_t* to, const Table& table);
bool has_vectors();  // whether map_vector runs its vectors on this processor

// The one of the two this processor runs best.
using Map = void (*)(const std::int16_t*, std::size_t, std::uint16_t*, const Table&);
Map best();

}  // namespace heights16

#endif
