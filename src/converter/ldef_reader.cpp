// The layer-definition module (ldef): the size of the grid, read from where
// an SDTS DEM's ldef keeps its row and column counts, or, in an ldef of
// another shape, from the subfields that hold them.
#include <cstdint>
#include <string_view>

#include "converter/KALVERON.h"
#include "converter/decimal_field.h"
#include "converter/iso8211.h"
#include "platform/console.h"
#include "platform/diagnostics.h"

namespace {

// The ldef data record keeps the row count at this byte of the file, the
// column count right after it.
constexpr std::int16_t kRowCountOffset = 267;

// The most of the file looked at for its structure: its descriptive record
// and its first data record, each of at most 99999 bytes, as far as the
// bytes read ahead hold them (an ldef is a few hundred bytes).
constexpr std::size_t kDefinitionBytes = 2 * 99999;

// Whether `text`, a view into `module`, is followed there by the unit
// terminator.
bool ends_in_unit(std::string_view module, std::string_view text) {
  const std::size_t end = static_cast<std::size_t>(text.data() - module.data()) + text.size();
  return end < module.size() && module[end] == decimal_field::kUnitTerminator;
}

// The counts where the module's own structure puts them, the subfields
// NROW and NCOL of the LDEF field of its first data record, when they stand
// elsewhere than the fixed position reads them: NROW not at byte 267, or
// NCOL not right after it, each ended by the unit terminator. False where
// they do stand there, and where the module's records, or an LDEF field of
// just the subfields its description labels, cannot be read: a field that
// lacks a terminator or has one too many is no guide to where its counts
// are.
bool counts_elsewhere(std::string_view module, std::string_view& rows, std::string_view& cols) {
  iso8211::DescriptiveRecord description;
  std::string_view field;
  if (!iso8211::first_record_field(module, "LDEF", description, field))
    return false;
  const iso8211::FieldDescription* definition = description.field("LDEF");
  if (!definition || !iso8211::holds_its_subfields(*definition, field))
    return false;
  const iso8211::SubfieldPosition rows_at = iso8211::position_of(*definition, "NROW");
  const iso8211::SubfieldPosition cols_at = iso8211::position_of(*definition, "NCOL");
  if (!rows_at.found || !cols_at.found)
    return false;
  rows = iso8211::subfield_at(rows_at, field);
  cols = iso8211::subfield_at(cols_at, field);
  const std::size_t fixed_at = static_cast<std::size_t>(kRowCountOffset);
  const bool fixed = module.size() > fixed_at && rows.data() == module.data() + fixed_at &&
                     ends_in_unit(module, rows) && cols.data() == rows.data() + rows.size() + 1 &&
                     ends_in_unit(module, cols);
  return !fixed;
}

}  // namespace

// A count of more than 32767 is refused: it would wrap to another grid. A
// file that ends before its counts is not a complete module, or, where it
// does not begin as one, no ISO 8211 module at all.
void kalveron::get_rows_cols2() {
  const std::string_view start = infile1.peek(kDefinitionBytes);
  const bool begins_as_module = iso8211::begins_as_module(start);
  const auto cut_short = [&](const char* before) {
    infile1.close();
    if (begins_as_module)
      diagnostics::error("%s: not a complete layer-definition module (it ends before the %s)",
                         ldef_name, before);
    else
      diagnostics::error("%s: not an ISO 8211 module", ldef_name);
  };
  decimal_field::DecimalField rows, cols;
  std::string_view rows_text, cols_text;
  const bool by_subfields = counts_elsewhere(start, rows_text, cols_text);
  if (by_subfields) {
    rows.feed(rows_text);
    cols.feed(cols_text);
  } else {
    strip(infile1, kRowCountOffset);
    rows = decimal_field::read_variable_field(infile1);
  }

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

  if (!by_subfields)
    cols = decimal_field::read_variable_field(infile1);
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
