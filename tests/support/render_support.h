// POV-Ray as the tests run it, and its pictures read back with libpng: the
// renders of the suites that check what the renderer makes of the
// converter's files.
#ifndef KALVERON_RENDER_SUPPORT_H
#define KALVERON_RENDER_SUPPORT_H

#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

// A rendered picture: each pixel's linear red, green and blue, 0 to 1, and
// its linear grey; row 0 at the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<double> rgb;   // three a pixel
  std::vector<double> grey;  // one a pixel
  double at(int row, int col) const { return grey[static_cast<std::size_t>(row) * width + col]; }
  double red(int row, int col) const { return channel(row, col, 0); }
  double green(int row, int col) const { return channel(row, col, 1); }
  double blue(int row, int col) const { return channel(row, col, 2); }

private:
  double channel(int row, int col, int k) const {
    return rgb[3 * (static_cast<std::size_t>(row) * width + col) + k];
  }
};

// The PNG at `path`; an empty picture (and a test failure) when it cannot
// be read.
Picture read_png(const std::string& path);

// The samples of a 16-bit greyscale PNG as they stand in the file, row by
// row from the top, read through libpng's own reader; empty (and a test
// failure) when it is not one.
struct Grey16 {
  int width = 0, height = 0;
  std::vector<unsigned> values;
};
Grey16 read_grey16_png(const std::string& path);

// Renders `scene` in `dir` into `png`, `width` x `height`, with any further
// POV-Ray options; gives POV-Ray's exit status and what it printed.
RunResult render(const TempDir& dir, const std::string& scene, const std::string& png, int width,
                 int height, bool antialias, const std::vector<std::string>& more = {});

}  // namespace testing_support

#endif
