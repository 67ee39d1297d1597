// The heights of 16-bit cell values. A value's height is its scaled sum in
// extended precision, truncated; a quad's valid values lie between its
// lowest and highest elevation, so their heights are computed once into a
// table and each cell takes its height from it: a plain loop that looks
// each one up, and vector paths chosen at run time where the processor has
// AVX2. One computes sixteen heights at once in double precision, for the
// tables whose every height it gives exactly (those of the quads' own
// scaling); the other gathers eight heights at once from any table. All
// give the same heights for every input.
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
  // Whether the vector sums in double precision give every height of the
  // table, checked value by value when it is made: they may then stand in
  // for the look-ups.
  bool summed = false;
};

// Writes the heights of `count` raw values to `to`.
void map_plain(const std::int16_t* raw, std::size_t count, std::uint16_t* to, const Table& table);

using Map = void (*)(const std::int16_t*, std::size_t, std::uint16_t*, const Table&);

// The vector loops this processor runs, the fastest first: each does the
// same as map_plain a vector at a time, and the rest plainly. The sums
// take the gathers' way for a table they do not give exactly.
struct Path {
  const char* name;
  Map map;
};
std::vector<Path> vector_paths();

// The fastest of them, or the plain loop where there is none.
Map best();

}  // namespace heights16

#endif
