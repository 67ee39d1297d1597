// The layer-definition module (ldef): the size of the grid, read from where
// an SDTS DEM's ldef keeps its row and column counts.
#include <cstdint>

#include "KALVERON.h"
#include "console.h"
#include "decimal_field.h"
#include "diagnostics.h"
#include "iso8211.h"

namespace {

// The ldef data record keeps the row count at this byte of the file, the
// column count right after it.
constexpr std::int16_t kRowCountOffset = 267;

}  // namespace

// A count of more than 32767 is refused: it would wrap to another grid. A
// file that ends before its counts is not a complete module, or, where it
// does not begin as one, no ISO 8211 module at all.
void kalveron::get_rows_cols2() {
  const bool begins_as_module = iso8211::begins_as_module(infile1.peek(5));
  const auto cut_short = [&](const char* before) {
    infile1.close();
    if (begins_as_module)
      diagnostics::error("%s: not a complete layer-definition module (it ends before the %s)",
                         ldef_name, before);
    else
      diagnostics::error("%s: not an ISO 8211 module", ldef_name);
  };
  strip(infile1, kRowCountOffset);

  const decimal_field::DecimalField rows = decimal_field::read_variable_field(infile1);
  nrows = rows.value();
  if (infile1.at_end()) {
    cut_short("row count");
    return;
  }
  if (rows.beyond_16_bits()) {
    infile1.close();
    diagnostics::error("%s: a row count beyond 32767, more than a grid can hold", ldef_name);
    return;
  }
  console::writef("\nnrows is:  %d\n", nrows);

  const decimal_field::DecimalField cols = decimal_field::read_variable_field(infile1);
  ncols = cols.value();
  if (infile1.at_end()) {
    cut_short("column count");
    return;
  }
  if (cols.beyond_16_bits()) {
    infile1.close();
    diagnostics::error("%s: a column count beyond 32767, more than a grid can hold", ldef_name);
    return;
  }
  console::writef("ncols is:  %d\n", ncols);
  infile1.close();
}
