// The cell-values module (cel0): its descriptive record, which says how wide
// its values are, one data record per grid row read in turn, and what is
// reported when a record ends the reading or the module holds more than the
// grid. How one record is read is cel0_records.cpp.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "converter/KALVERON.h"
#include "converter/iso8211.h"
#include "converter/row_numbers.h"
#include "platform/diagnostics.h"

// What a record that cannot be followed has wrong, as the warning says it.
const char* kalveron::stop_reason(RecordStop stop) {
  switch (stop) {
  case RecordStop::no_digits:
    return "has no digits in its record length or base address";
  case RecordStop::no_terminator:
    return "has values that do not end in a field terminator";
  case RecordStop::bad_entry_map:
    return "has an entry map whose widths are not digits from 1 to 9";
  case RecordStop::wrong_length:
    return "is longer or shorter than its leader says";
  case RecordStop::no_values_field:
    return "has no CVLS field in its directory";
  case RecordStop::not_whole_values:
    return "has a CVLS field whose length is not whole values and a terminator";
  case RecordStop::no_leader:
    return "has no leader, and no leader before it to reuse";
  case RecordStop::bad_directory:
    return "has a directory entry whose length or position is not digits";
  case RecordStop::wrong_fields:
    return "has a directory of other fields than the module's descriptive record describes";
  case RecordStop::none:
  case RecordStop::file_ended:
    break;
  }
  return "cannot be followed";
}

// The width of a cel0 module's values, from the format of its CVLS field:
// (B(16)) the 16-bit integers of the 30 m quads, (B(32)) the IEEE single
// precision numbers of the 10 m quads. Any other format stops the run.
bool kalveron::read_cell_value_format(const char* formats) {
  if (std::strcmp(formats, "(B(16))") == 0) {
    cel0_layout.value_bytes = 2;
  } else if (std::strcmp(formats, "(B(32))") == 0) {
    cel0_layout.value_bytes = 4;
  } else {
    // The format as the report shows it: printable, and not too long.
    constexpr std::size_t kShown = 20;
    std::string shown;
    for (const char* c = formats; *c && shown.size() < kShown; ++c)
      shown += *c >= ' ' && *c <= '~' ? *c : '?';
    if (std::strlen(formats) > kShown)
      shown += "...";
    infile1.close();
    diagnostics::error("%s: cell values of the format \"%s\" cannot be read, only (B(16)) and "
                       "(B(32))",
                       cel0_name, shown.c_str());
    return false;
  }
  return true;
}

void kalveron::strip_cel0_ddr() {
  OpenForInput(infile1, infileBuffer);
  if (diagnostics::run_stopped())
    return;
  skip_cel0_ddr();
}

namespace {

// The last field of `fields` (each ended by 0x1E, the terminator left off).
std::string_view last_field(std::string_view fields) {
  if (!fields.empty() && fields.back() == 0x1E)
    fields.remove_suffix(1);
  std::size_t start = 0;  // after the terminator of the field before it, if any
  for (std::size_t end = fields.find('\x1E'); end != std::string_view::npos;
       end = fields.find('\x1E', end + 1))
    start = end + 1;
  return fields.substr(start);
}

}  // namespace

// Opens the cel0 module on infile1 at its first data record, with the grids
// made: once the module's size shows that it can hold them.
void kalveron::skip_cel0_ddr() {
  // The first five characters of the file are the length of its data
  // descriptive record; skipping that many bytes reaches the first data
  // record.
  if (infile1.open(cel0_name)) {
    if (!describe_cel0())
      return;
    infile1.close();
    if (infile1.open(cel0_name)) {
      strip(infile1, ddr_bytes);
      return;
    }
  }
  diagnostics::error("%s: the file cannot be opened again", cel0_name);
}

// The same, the module opened once and read again from its start.
void kalveron::open_cel0_records() {
  if (!infile1.open(cel0_name)) {
    diagnostics::error("%s: %s", cel0_name, files::open_failure(infile1.open_error()).c_str());
    return;
  }
  if (!describe_cel0())
    return;
  if (!infile1.rewind()) {
    diagnostics::error("%s: the file cannot be read again from its start", cel0_name);
    return;
  }
  strip(infile1, ddr_bytes);
}

// The cel0 module open on infile1 at its start: what its descriptive record
// says, the grids made, the record's length in ddr_bytes; false (reported)
// when the module cannot hold the grid or the grids cannot be made.
bool kalveron::describe_cel0() {
  if (!iso8211::begins_as_module(infile1.peek(5))) {
    infile1.close();
    diagnostics::error("%s: not an ISO 8211 module", cel0_name);
    return false;
  }
  iso8211::DescriptiveRecord record;
  if (!module_describes({"CELL", "CVLS"}, cel0_name, "cell-values", &record))
    return false;
  const iso8211::FieldDescription* values = record.field("CVLS");
  if (values && !read_cell_value_format(values->formats.c_str()))
    return false;
  learn_record_fields(record);
  if (!holds_the_grid())
    return false;
  if (cel0_layout.value_bytes == 4) {
    // A 10 m quad: its elevations in the float grid, its heights; the
    // grids of 16-bit values it never reads are not made.
    if (!setup_float_array() || !setup_heights_only())
      return false;
  } else {
    setup_array(nrows, ncols);
    if (diagnostics::run_stopped())
      return false;
  }
  ddr_bytes = get_length(infile1, 4);
  return true;
}

// A cel0 module holds a record of ncols values for each of the nrows rows:
// one not an eighth of that size is far too small to be the grid the ldef
// says (a module cut short is read up to its cut, and its rows after it are
// void), and the grids are not made for it.
bool kalveron::holds_the_grid() {
  const long long least = static_cast<long long>(std::max<int>(nrows, 0)) *
                          std::max<int>(ncols, 0) * cel0_layout.value_bytes / 8;
  const long long size = infile1.size();
  if (size < 0 || size >= least)
    return true;
  infile1.close();
  diagnostics::error("%s: a file of %lld bytes cannot hold the %d rows of %d values %s gives",
                     cel0_name, size, nrows, ncols, ldef_name);
  return false;
}

// What the descriptive record says each data record holds: the fields, in
// order, and where in the CELL field the row number ROWI is. A module whose
// descriptive record could not be read, or describes no ROWI, keeps no
// fields to check, and its CELL fields are read as an SDTS DEM writes them
// (MODN, RCID, ROWI, COLI, each ended by the unit terminator): a damaged
// description never lets records fall into the rows of their order instead
// of their own.
void kalveron::learn_record_fields(const iso8211::DescriptiveRecord& record) {
  const iso8211::FieldDescription usual_cell{"CELL", "MODN!RCID!ROWI!COLI", "(A,3I)"};
  cel0_layout.fields.clear();
  for (const iso8211::FieldDescription& field : record.fields)
    if (field.tag != "0000")  // the file control field: the descriptive record's own
      cel0_layout.fields.push_back(field.tag);
  const iso8211::FieldDescription* cell = record.field("CELL");
  bool rowi = false;
  if (cell)
    for (const auto& [label, value] : iso8211::subfields(*cell, std::string()))
      rowi = rowi || label == "ROWI";
  cel0_layout.cell = rowi ? *cell : usual_cell;
  cel0_layout.row_number = iso8211::position_of(cel0_layout.cell, "ROWI");
  cel0_layout.has_row_numbers = true;
}

// Record layouts, by leader identifier (dp is the base address read at bytes
// 12 to 16 of the leader):
//
//  'D'  a record with its own leader and directory whose entries have a
//       three-digit length and a three-digit position. The last entry is the
//       cell values: its length L at dp-7, its position at dp-4, the
//       directory's 0x1E at dp-1. The values start at dp + position.
//  'R'  the same with two-digit positions (length at dp-6, position and the
//       0x1E at dp-3); this leader is reused by the records that follow.
//  else a record written under a reused leader: no leader, no directory,
//       only fields. The values follow the first 0x1E after byte 8, and
//       there are as many as in the last 'D' or 'R' record.
//
// L counts the values' bytes and the field terminator after them. The next
// record is taken to start right after that terminator. Records of other
// shapes (32-bit values, other entry maps, other fields or another order
// of them) are read through their directories, each field by its tag
// (cel0_records.cpp).
//
// A record that cannot be followed (no digit in its record length or base
// address, or values that do not end in a field terminator) or that the end
// of the file cuts short is not trusted: its row stays void, nothing of it
// counts in the range, and infile1 is closed, which ends the reading.
void kalveron::get_data(std::int16_t record_row) {
  const RecordStop stop = read_record(record_row);
  if (stop != RecordStop::none)
    end_cell_values(record_row, stop);
}

// One record into row row_index: in one of the two classic layouts of 16-bit
// values, or through its leader's directory.
kalveron::RecordStop kalveron::read_record(std::int16_t record_row) {
  if (record_follows_directory())
    return read_record_by_directory(record_row);
  const RecordStop stop = locate_cell_values();
  return stop == RecordStop::none
             ? read_cell_values(placed_row(last_field(cel0_layout.cell_bytes), record_row))
             : stop;
}

namespace {

// The rows no record gave, as a warning names them (counted from 1): "row
// 2", "rows 2, 5 and 7", or the first few and how many more.
std::string rows_named(const std::vector<int>& rows) {
  constexpr std::size_t kNamed = 5;
  std::string named = rows.size() == 1 ? "row " : "rows ";
  for (std::size_t k = 0; k < rows.size() && k < kNamed; ++k) {
    if (k > 0)
      named += k + 1 == rows.size() ? " and " : ", ";
    named += std::to_string(rows[k] + 1);
  }
  if (rows.size() > kNamed)
    named += " and " + std::to_string(rows.size() - kNamed) + " more";
  return named;
}

}  // namespace

// Says why the reading ends at this record, and ends it: infile1 is closed.
// Where the file ends, the rows no record gave are void: the rows after the
// records read, as the warning says, or, where records were missing before
// the end or placed by their row numbers elsewhere, the rows it names.
void kalveron::end_cell_values(std::int16_t record_row, RecordStop stop) {
  std::vector<int> not_given;
  for (int row = 0; row < nrows; ++row)
    if (static_cast<std::size_t>(row) >= cel0_layout.rows_written.size() ||
        !cel0_layout.rows_written[row])
      not_given.push_back(row);
  const bool rows_after = static_cast<int>(not_given.size()) == nrows - record_row &&
                          (not_given.empty() || not_given.front() == record_row);
  if (infile1.read_error())
    diagnostics::warning("%s: cannot read record %d of %d (%s); it and the rows after it are void",
                         cel0_name, record_row + 1, nrows, std::strerror(infile1.read_error()));
  else if (stop == RecordStop::file_ended && rows_after)
    diagnostics::warning("%s: the file ends after %d of %d rows; the rows not read are void",
                         cel0_name, record_row, nrows);
  else if (stop == RecordStop::file_ended)
    diagnostics::warning("%s: the file ends after %d of %d records; no record gave %s, which %s "
                         "void",
                         cel0_name, record_row, nrows, rows_named(not_given).c_str(),
                         not_given.size() == 1 ? "is" : "are");
  else
    diagnostics::warning("%s: record %d of %d %s; it and the rows after it are void", cel0_name,
                         record_row + 1, nrows, stop_reason(stop));
  infile1.close();
  void_rows_not_read();
}

// A cel0 module that holds more than the ldef's grid: records with more
// values than the grid has columns, or more records than it has rows. What
// lies beyond the grid is not read into it, and a warning names both sizes.
// The records beyond the last row are read to the end of the file, or to
// one that cannot be followed, to count them.
void kalveron::report_cell_values_beyond_the_grid() {
  // The records after the grid's count first: one of them may still be a
  // row of the grid, whose values count like the others'.
  long records = nrows;
  if (infile1.is_open() && !infile1.peek().empty()) {
    do {
      ++records;
      if (read_record(nrows) != RecordStop::none)  // a row outside the grid: nothing is kept
        break;
    } while (!infile1.peek().empty());
    records -= cel0_layout.placed_beyond;  // rows of the grid after all
  }
  if (cel0_layout.left_out > kRowNumberReports)
    diagnostics::warning("%s: %ld records in all are left out for their row numbers", cel0_name,
                         cel0_layout.left_out);
  if (longest_record > ncols)
    diagnostics::warning("%s: records of up to %d values for a grid of %d columns; the values "
                         "beyond column %d are left out",
                         cel0_name, longest_record, ncols, ncols);
  if (cel0_layout.shortest_record >= 0 && cel0_layout.shortest_record < ncols)
    diagnostics::warning("%s: records of as few as %ld values for a grid of %d columns; the "
                         "cells beyond them are void",
                         cel0_name, cel0_layout.shortest_record, ncols);
  if (records == nrows)
    return;
  if (nrows == 0)
    diagnostics::warning("%s: %ld records, but %s gives a grid of 0 rows; they are left out",
                         cel0_name, records, ldef_name);
  else
    diagnostics::warning("%s: %ld records for a grid of %d rows; the records beyond row %d are "
                         "left out",
                         cel0_name, records, nrows, nrows);
}
