// The land of the synthetic quads, made in six steps:
//
// 1. A drainage network on a coarse grid, a node every four cells, each
//    moved up to a cell and a half from its place so that the streams run
//    every way: from the outlets (the grid's border, or the lake) it
//    reaches every node, each from the neighbour reached before it that
//    lies lowest on a broad noise, and so branches as rivers do, up the
//    noise's hollows. Each node drains to the node it was reached from.
// 2. The streams: a node that drains a few nodes or more stands above the
//    node it drains to by the slope of a stream that carries that water,
//    s0 u / sqrt(A) (A the nodes it drains, u the land's uplift, a broad
//    noise): steep near the valleys' heads, gentle along the large
//    valleys. They are drawn onto the cells, node to node.
// 3. The hillsides: every other cell as high as a hillside's slope (s1 u^2)
//    takes it above the streams, its crests where the hillsides of two
//    valleys meet.
// 4. The texture: ridged gradient noise at three scales, down to a few
//    cells, none along the streams: the spurs, gullies and crests of the
//    hillsides.
// 5. With a lake, a basin around its outlet; then the hollows the noise
//    leaves are filled (a priority flood from the outlets), so that water
//    runs from every cell down to the border or the lake.
// 6. The lake: the lowest cells around its outlet, lying flat.
//
// Only integer hashes and additions, multiplications, divisions and square
// roots go into it, each rounded as IEEE 754 says (no sine, exponential or
// power, which differ between C libraries): the same terrain comes out on
// every machine.
#include "terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace sdts {
namespace {

constexpr double kCell = 30;  // metres from one cell to the next
constexpr int kStep = 4;      // cells from one node of the coarse grid to the next
constexpr double kDiagonal = 1.4142135623730951;

// The elevation of the outlets, in metres; the rest of the land is above.
constexpr double kBase = 420;
// The heights of a bucket of the filling of the hollows, in metres.
constexpr double kBucket = 0.01;
// How far a filled hollow rises from one cell to the next, in metres.
constexpr double kRise = 0.001;
// How deep the lake's basin sinks, in metres, at most; and its slope.
constexpr double kBasin = 80;
constexpr double kBasinSlope = 0.1;
// The slope of the streams that drain one node where the uplift is 1.
constexpr double kStreamSlope = 0.35;
// The nodes a stream drains at its head.
constexpr double kStreamHead = 6;
// The slope of the hillsides where the uplift is 1.
constexpr double kHillSlope = 0.27;
// How much the uplift varies from place to place.
constexpr double kUpliftSpread = 0.8;
// The slope the noise adds at each scale.
constexpr double kTexture = 0.045;
// How far a node of the coarse grid is moved from its place: up to half
// this each way, in cells.
constexpr double kShift = 3;

std::uint32_t mixed(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

std::uint32_t hash_of(std::int32_t x, std::int32_t y, std::uint32_t key) {
  return mixed(mixed(key ^ static_cast<std::uint32_t>(x)) +
               static_cast<std::uint32_t>(y) * 0x9E3779B9u);
}

// From 0 up to 1, exclusive.
double uniform(std::uint32_t h) {
  return (h >> 8) * (1.0 / 16777216.0);
}

constexpr double kC = 0.92387953251128674, kS = 0.38268343236508978, kR = 0.70710678118654757;
// Sixteen directions of the noise's gradients.
constexpr double kGradients[16][2] = {
    {1, 0},  {kC, kS},   {kR, kR},   {kS, kC},   {0, 1},  {-kS, kC}, {-kR, kR}, {-kC, kS},
    {-1, 0}, {-kC, -kS}, {-kR, -kR}, {-kS, -kC}, {0, -1}, {kS, -kC}, {kR, -kR}, {kC, -kS}};

double fade(double t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

// Gradient noise at (x, y), in units of its lattice: smooth, about -1 to 1,
// 0 at the lattice's points.
double noise(double x, double y, std::uint32_t key) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  const double dx = x - fx, dy = y - fy;
  auto dot = [&](int i, int j) {
    const double* g = kGradients[hash_of(ix + i, iy + j, key) & 15];
    return g[0] * (dx - i) + g[1] * (dy - j);
  };
  const double n00 = dot(0, 0), n10 = dot(1, 0), n01 = dot(0, 1), n11 = dot(1, 1);
  const double u = fade(dx), v = fade(dy);
  const double south = n00 + u * (n10 - n00), north = n01 + u * (n11 - n01);
  return kDiagonal * (south + v * (north - south));
}

// Adds `amplitude` times the noise of lattice `wavelength` cells to every
// cell, times the cell's `weight`: ridged (its crests sharp, its hollows
// round) or plain. The same as noise() cell by cell, the lattice's
// gradients and each column's position worked out once.
void add_noise(std::vector<double>& metres, int rows, int cols, double wavelength,
               std::uint32_t key, double amplitude, bool ridged,
               const std::vector<double>& weight) {
  const int across = static_cast<int>((cols - 1) / wavelength) + 2;
  const int down = static_cast<int>((rows - 1) / wavelength) + 2;
  std::vector<const double*> gradient(static_cast<std::size_t>(across) * down);
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i)
      gradient[static_cast<std::size_t>(j) * across + i] = kGradients[hash_of(i, j, key) & 15];
  std::vector<int> lattice_col(cols);
  std::vector<double> offset(cols), blend(cols);
  for (int col = 0; col < cols; ++col) {
    const double x = col / wavelength, fx = std::floor(x);
    lattice_col[col] = static_cast<int>(fx);
    offset[col] = x - fx;
    blend[col] = fade(x - fx);
  }
  for (int row = 0; row < rows; ++row) {
    const double y = row / wavelength, fy = std::floor(y);
    const int j = static_cast<int>(fy);
    const double dy = y - fy, v = fade(dy);
    const double* const* south_row = &gradient[static_cast<std::size_t>(j) * across];
    const double* const* north_row = south_row + across;
    const std::size_t first = static_cast<std::size_t>(row) * cols;
    for (int col = 0; col < cols; ++col) {
      const int i = lattice_col[col];
      const double dx = offset[col], u = blend[col];
      const double* g00 = south_row[i];
      const double* g10 = south_row[i + 1];
      const double* g01 = north_row[i];
      const double* g11 = north_row[i + 1];
      const double n00 = g00[0] * dx + g00[1] * dy, n10 = g10[0] * (dx - 1) + g10[1] * dy;
      const double n01 = g01[0] * dx + g01[1] * (dy - 1);
      const double n11 = g11[0] * (dx - 1) + g11[1] * (dy - 1);
      const double south = n00 + u * (n10 - n00), north = n01 + u * (n11 - n01);
      const double n = kDiagonal * (south + v * (north - south));
      metres[first + col] +=
          amplitude * weight[first + col] * (ridged ? 0.5 - 2 * std::fabs(n) : n);
    }
  }
}

// A place on the grid of cells, in cells.
struct Place {
  double row = 0, col = 0;
};

// The eight neighbours of a cell.
struct Step {
  int drow, dcol;
};
constexpr Step kSteps[8] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// The cells of a grid's border.
std::vector<int> border_of(int rows, int cols) {
  std::vector<int> border;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      if (row == 0 || col == 0 || row == rows - 1 || col == cols - 1)
        border.push_back(row * cols + col);
  return border;
}

// The drainage network of the coarse grid: from the outlets every node is
// reached in turn, the lowest on `guess` of the nodes beside those reached
// so far, and drains to the node it was reached from (-1 for an outlet).
// Ties go by the nodes' order.
std::vector<int> network(int rows, int cols, const std::vector<int>& outlets,
                         const std::vector<double>& guess) {
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> front;
  std::vector<int> receiver(guess.size(), -1);
  std::vector<char> reached(guess.size(), 0);
  for (int k : outlets) {
    reached[k] = 1;
    front.push({guess[k], k});
  }
  while (!front.empty()) {
    const int node = front.top().second;
    front.pop();
    const int row = node / cols, col = node % cols;
    for (const Step& step : kSteps) {
      const int r = row + step.drow, c = col + step.dcol;
      if (r < 0 || r >= rows || c < 0 || c >= cols || reached[r * cols + c])
        continue;
      reached[r * cols + c] = 1;
      receiver[r * cols + c] = node;
      front.push({guess[r * cols + c], r * cols + c});
    }
  }
  return receiver;
}

// The streams of the network `receiver` on the coarse grid: every node
// that drains a few nodes or more, its height above kBase at `at` (its
// place on the grid of cells), the outlets at `base`; the other nodes'
// heights kUnset.
constexpr double kUnset = std::numeric_limits<double>::max();

std::vector<double> stream_heights(int rows, int cols, const std::vector<int>& receiver,
                                   const std::vector<double>& base,
                                   const std::vector<double>& uplift,
                                   const std::vector<Place>& at) {
  const int n = rows * cols;
  // Every node after the node it drains to: breadth first from the
  // outlets over the donors of each node.
  std::vector<int> first(n + 1, 0), donors(n), order;
  for (int k = 0; k < n; ++k)
    if (receiver[k] >= 0)
      ++first[receiver[k] + 1];
  for (int k = 0; k < n; ++k)
    first[k + 1] += first[k];
  std::vector<int> filled(first.begin(), first.end() - 1);
  for (int k = 0; k < n; ++k)
    if (receiver[k] >= 0)
      donors[filled[receiver[k]]++] = k;
  order.reserve(n);
  for (int k = 0; k < n; ++k)
    if (receiver[k] < 0)
      order.push_back(k);
  for (std::size_t k = 0; k < order.size(); ++k)
    for (int d = first[order[k]]; d < first[order[k] + 1]; ++d)
      order.push_back(donors[d]);

  // The nodes each drains, from the valleys' heads down.
  std::vector<double> area(n, 1.0);
  for (std::size_t k = order.size(); k-- > 0;)
    if (receiver[order[k]] >= 0)
      area[receiver[order[k]]] += area[order[k]];

  // The streams' heights, from the outlets up.
  std::vector<double> z(n, kUnset);
  for (int node : order) {
    const int to = receiver[node];
    if (to < 0) {
      z[node] = base[node];
    } else if (area[node] >= kStreamHead) {
      const double run =
          kCell * std::sqrt((at[node].row - at[to].row) * (at[node].row - at[to].row) +
                            (at[node].col - at[to].col) * (at[node].col - at[to].col));
      z[node] = z[to] + run * kStreamSlope * uplift[node] / std::sqrt(area[node]);
    }
  }
  return z;
}

// Catmull-Rom weights of the four nodes around a point a fraction t past
// the second.
void catmull_rom(double t, double (&w)[4]) {
  const double t2 = t * t, t3 = t2 * t;
  w[0] = 0.5 * (-t3 + 2 * t2 - t);
  w[1] = 0.5 * (3 * t3 - 5 * t2 + 2);
  w[2] = 0.5 * (-3 * t3 + 4 * t2 + t);
  w[3] = 0.5 * (t3 - t2);
}

// The coarse grid's values smoothed onto the cells: node (i, j) lies at
// cell (kStep (i - 1), kStep (j - 1)). First along each row of nodes, then
// down.
std::vector<double> onto_cells(const std::vector<double>& coarse, int ccols, int rows, int cols) {
  const int crows = static_cast<int>(coarse.size()) / ccols;
  double weights[kStep][4];
  for (int t = 0; t < kStep; ++t)
    catmull_rom(static_cast<double>(t) / kStep, weights[t]);
  std::vector<double> along(static_cast<std::size_t>(crows) * cols);
  for (int i = 0; i < crows; ++i) {
    for (int col = 0; col < cols; ++col) {
      const double* w = weights[col % kStep];
      const double* z = &coarse[static_cast<std::size_t>(i) * ccols + col / kStep];
      along[static_cast<std::size_t>(i) * cols + col] =
          w[0] * z[0] + w[1] * z[1] + w[2] * z[2] + w[3] * z[3];
    }
  }
  std::vector<double> cells(static_cast<std::size_t>(rows) * cols);
  for (int row = 0; row < rows; ++row) {
    const double* w = weights[row % kStep];
    const double* z = &along[static_cast<std::size_t>(row / kStep) * cols];
    double* out = &cells[static_cast<std::size_t>(row) * cols];
    for (int col = 0; col < cols; ++col)
      out[col] = w[0] * z[col] + w[1] * z[cols + col] + w[2] * z[2 * cols + col] +
                 w[3] * z[3 * cols + col];
  }
  return cells;
}

// A grid's cells with a border of one more cell around them, so that every
// cell of the grid has its eight neighbours: cell (row, col) of the grid
// at index (row + 1) (cols + 2) + col + 1.
struct Padded {
  int rows, cols, width;
  std::vector<double> values;

  Padded(int rows_, int cols_, const std::vector<double>& inside, double around)
      : rows(rows_), cols(cols_), width(cols_ + 2),
        values(static_cast<std::size_t>(rows_ + 2) * (cols_ + 2), around) {
    for (int row = 0; row < rows; ++row)
      std::copy_n(&inside[static_cast<std::size_t>(row) * cols], cols, &values[index(row, 0)]);
  }
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(row + 1) * width + col + 1;
  }
  void copy_to(std::vector<double>& inside) const {
    for (int row = 0; row < rows; ++row)
      std::copy_n(&values[index(row, 0)], cols, &inside[static_cast<std::size_t>(row) * cols]);
  }
};

// The hillsides: every cell as high as a hillside of slope `slope` (metres
// a metre) takes it above the streams already in `z`: the eikonal equation
// |grad z| = slope, solved by fast sweeping (Gauss-Seidel passes over the
// cells from each corner in turn, each cell from its lower neighbours
// along the row and along the column), so that the hillsides are as steep
// every way. Every cell ends above one of its neighbours: water runs down
// them to the streams.
void raise_hillsides(int rows, int cols, const std::vector<double>& slope, std::vector<double>& z) {
  Padded height(rows, cols, z, kUnset);
  const std::ptrdiff_t width = height.width;
  for (int pass = 0; pass < 4; ++pass) {
    const bool down = pass < 2, right = pass % 2 == 0;
    for (int r = 0; r < rows; ++r) {
      const int row = down ? r : rows - 1 - r;
      const double* rises = &slope[static_cast<std::size_t>(row) * cols];
      double* first = &height.values[height.index(row, 0)];
      for (int c = 0; c < cols; ++c) {
        const int col = right ? c : cols - 1 - c;
        double* h = first + col;
        const double a = std::min(h[-1], h[1]), b = std::min(h[-width], h[width]);
        const double rise = kCell * rises[col];
        double up;
        if (a + rise <= b || b == kUnset)
          up = a + rise;
        else if (b + rise <= a || a == kUnset)
          up = b + rise;
        else
          up = 0.5 * (a + b + std::sqrt(2 * rise * rise - (a - b) * (a - b)));
        *h = std::min(*h, up);
      }
    }
  }
  height.copy_to(z);
}

// Fills the hollows of `z`: from the outlets, water reaches every cell in
// turn, the lowest of the cells beside those reached so far, and raises a
// cell lower than the one it comes from to a millimetre above it. The
// cells wait in buckets of a centimetre, each in the order it came (a
// priority queue would be slower, and the order within a centimetre
// matters little): whatever the order, every cell ends above or level with
// the cell it was reached from, so that water runs from it to an outlet.
void fill_hollows(int rows, int cols, const std::vector<int>& outlets, std::vector<double>& z) {
  const double width = kBucket;
  const auto [low, high] = std::minmax_element(z.begin(), z.end());
  const double lowest = *low;
  const std::size_t buckets = static_cast<std::size_t>((*high - lowest) / width) + 2;
  // A cell's place in its bucket's list: kUnreached for a cell not yet
  // reached, kLast for the last of its bucket; the border around the grid
  // counts as reached already.
  constexpr int kUnreached = -2, kLast = -1;
  Padded height(rows, cols, z, 0.0);
  const int across = height.width;
  std::vector<int> next(height.values.size(), kLast);
  for (int row = 0; row < rows; ++row)
    std::fill_n(&next[height.index(row, 0)], cols, kUnreached);
  const int around[8] = {-across - 1, -across, -across + 1, -1, 1, across - 1, across, across + 1};
  std::vector<int> head(buckets, kLast), tail(buckets, kLast);
  std::size_t current = 0;
  auto push = [&](int at) {
    const double above = (height.values[at] - lowest) / width;
    const std::size_t b = std::max(current, std::min(buckets - 1, static_cast<std::size_t>(above)));
    next[at] = kLast;
    if (tail[b] == kLast)
      head[b] = at;
    else
      next[tail[b]] = at;
    tail[b] = at;
  };
  for (int k : outlets) {
    const int at = static_cast<int>(height.index(k / cols, k % cols));
    if (next[at] == kUnreached)
      push(at);
  }
  for (; current < buckets; ++current) {
    for (int at = head[current]; at != kLast; at = next[at]) {
      const double floor = height.values[at] + kRise;
      for (int step : around) {
        const int near = at + step;
        if (next[near] != kUnreached)
          continue;
        height.values[near] = std::max(height.values[near], floor);
        push(near);
      }
    }
  }
  height.copy_to(z);
}

}  // namespace

Terrain make_terrain(int rows, int cols, unsigned seed, bool lake) {
  Terrain land;
  land.rows = rows;
  land.cols = cols;
  if (rows <= 0 || cols <= 0)
    return land;
  const std::size_t cells = static_cast<std::size_t>(rows) * cols;
  const std::uint32_t key = mixed(seed * 2654435761u + 12345u);

  // The coarse grid, one node beyond the grid on every side and two beyond
  // its far sides, as the smoothing onto the cells needs.
  const int crows = (rows - 1) / kStep + 4, ccols = (cols - 1) / kStep + 4;
  const int nodes = crows * ccols;
  const int lake_row = static_cast<int>((rows - 1) * 0.62 + 0.5);
  const int lake_col = static_cast<int>((cols - 1) * 0.42 + 0.5);
  const int lake_node = (lake_row / kStep + 1) * ccols + lake_col / kStep + 1;

  // The uplift varies over some 6 km; the network branches up the hollows
  // of a noise of ranges and of hills, with a little of every node's own.
  std::vector<double> uplift(nodes), guess(nodes), base(nodes, 0.0);
  std::vector<Place> at(nodes);
  for (int i = 0; i < crows; ++i) {
    for (int j = 0; j < ccols; ++j) {
      const int node = i * ccols + j;
      const double x = j / 24.0, y = i / 24.0;
      const double broad = noise(x, y, key + 1) + 0.5 * noise(2 * x, 2 * y, key + 2);
      uplift[node] = std::max(0.3, 1 + kUpliftSpread * broad);
      guess[node] =
          40 * broad + 12 * noise(j / 6.0, i / 6.0, key + 3) + 4 * uniform(hash_of(j, i, key + 4));
      at[node].row = kStep * (i - 1) + kShift * (uniform(hash_of(j, i, key + 5)) - 0.5);
      at[node].col = kStep * (j - 1) + kShift * (uniform(hash_of(j, i, key + 6)) - 0.5);
    }
  }
  std::vector<int> outlets;
  if (lake) {
    // Every valley drains to the lake.
    outlets.push_back(lake_node);
    at[lake_node] = {static_cast<double>(lake_row), static_cast<double>(lake_col)};
  } else {
    // The land drains to the border, which rises gently to the north-east.
    outlets = border_of(crows, ccols);
    for (int k : outlets)
      base[k] = 0.004 * kStep * kCell * ((crows - 1 - k / ccols) + k % ccols);
  }
  const std::vector<int> receiver = network(crows, ccols, outlets, guess);
  const std::vector<double> streams = stream_heights(crows, ccols, receiver, base, uplift, at);

  // The streams drawn onto the cells, each from its node to the node it
  // drains to, its height falling evenly between them.
  land.metres.assign(cells, kUnset);
  bool drawn = false;
  for (int node = 0; node < nodes; ++node) {
    const int to = node == lake_node && lake ? node : receiver[node];
    if (to < 0 || streams[node] == kUnset)
      continue;
    const Place a = at[node], b = at[to];
    const int steps =
        1 + static_cast<int>(2 * (std::fabs(b.row - a.row) + std::fabs(b.col - a.col)));
    for (int s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      const int row = static_cast<int>(std::floor(a.row + t * (b.row - a.row) + 0.5));
      const int col = static_cast<int>(std::floor(a.col + t * (b.col - a.col) + 0.5));
      if (row < 0 || row >= rows || col < 0 || col >= cols)
        continue;
      double& z = land.metres[static_cast<std::size_t>(row) * cols + col];
      z = std::min(z, streams[node] + t * (streams[to] - streams[node]));
      drawn = true;
    }
  }
  if (!drawn) {  // a grid too small for any stream: it drains to its border
    for (int k : border_of(rows, cols))
      land.metres[k] = 0;
  }

  // The hillsides above them, steep where the uplift is.
  {
    std::vector<double> slope = onto_cells(uplift, ccols, rows, cols);
    for (double& s : slope)
      s = kHillSlope * std::max(0.3, s) * std::max(0.3, s);
    raise_hillsides(rows, cols, slope, land.metres);
  }

  // The texture: each scale as steep as the next, none along the streams.
  std::vector<double> rough(nodes);
  for (int node = 0; node < nodes; ++node)
    rough[node] = streams[node] == kUnset ? 1.0 : 0.0;
  std::vector<double> weight = onto_cells(rough, ccols, rows, cols);
  for (double& w : weight)
    w = std::min(1.0, std::max(0.0, w));
  struct Octave {
    double wavelength;  // in cells
    bool ridged;
  };
  const Octave octaves[] = {{13.7, true}, {6.3, true}, {3.1, false}};
  for (int k = 0; k < 3; ++k)
    add_noise(land.metres, rows, cols, octaves[k].wavelength, key + 10 + k,
              kTexture * octaves[k].wavelength * kCell, octaves[k].ridged, weight);

  // The lake's basin: the land sinks towards its outlet, up to a twelfth
  // of the grid's width or height from it.
  const double reach = std::min(rows, cols) / 12.0;
  auto from_lake = [&](int row, int col) {  // squared, in cells
    const double down = row - lake_row, across = col - lake_col;
    return down * down + across * across;
  };
  const double basin = std::min(kBasin, kBasinSlope * reach * kCell);
  if (lake) {
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < cols; ++col) {
        const double near = 1 - from_lake(row, col) / (reach * reach);
        if (near > 0)
          land.metres[static_cast<std::size_t>(row) * cols + col] -= basin * near * near;
      }
    }
  }

  fill_hollows(rows, cols,
               lake ? std::vector<int>{lake_row * cols + lake_col} : border_of(rows, cols),
               land.metres);

  // The lake: the lowest two hundredth of the grid around its outlet, no
  // further from it than a twelfth of the grid's width or height: the cells
  // below the lowest cell beyond that, and below the two hundredth lowest.
  // The hollows are filled, so that each drains into the lake through cells
  // as low: together they make one lake. Its water lies a metre below the
  // lowest shore.
  land.lake.assign(cells, 0);
  double top = -1;
  if (lake) {
    std::vector<double> sorted = land.metres;
    const std::size_t kth = std::min(std::max<std::size_t>(4, cells / 200), cells) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(kth),
                     sorted.end());
    top = sorted[kth];
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col)
        if (from_lake(row, col) > reach * reach)
          top = std::min(top, land.metres[static_cast<std::size_t>(row) * cols + col] - kRise);
    land.lake_level = kBase + top - 1;
  }
  for (std::size_t k = 0; k < cells; ++k) {
    if (lake && land.metres[k] <= top) {
      land.lake[k] = 1;
      land.metres[k] = land.lake_level;
    } else {
      land.metres[k] += kBase;
    }
  }
  return land;
}

}  // namespace sdts
