// The layer-definition module (ldef): the size of the grid, read from where
// an SDTS DEM's ldef keeps its row and column counts.
#include <cstdint>

#include "KALVERON.h"
#include "console.h"
#include "diagnostics.h"

namespace {

// The ldef data record keeps the row count at this byte of the file, the
// column count right after it.
constexpr std::int16_t kRowCountOffset = 267;

}  // namespace

void kalveron::get_rows_cols2() {
  strip(infile1, kRowCountOffset);

  nrows = get_target(infile1);
  if (infile1.at_end()) {
    infile1.close();
    diagnostics::error("%s: not a complete layer-definition module (it ends "
                       "before the row count)",
                       ldef_name);
    return;
  }
  console::writef("\nnrows is:  %d\n", nrows);

  ncols = get_target(infile1);
  if (infile1.at_end()) {
    infile1.close();
    diagnostics::error("%s: not a complete layer-definition module (it ends "
                       "before the column count)",
                       ldef_name);
    return;
  }
  console::writef("ncols is:  %d\n", ncols);
  infile1.close();
}
