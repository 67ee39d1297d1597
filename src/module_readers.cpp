// Reading the two ISO 8211 modules of an SDTS DEM transfer.
//
// An ISO 8211 record is a 24-byte leader, a directory of field entries (tag,
// field length, field position, as decimal digits) ending in a field
// terminator 0x1E, and a field area whose fields each end in 0x1E; subfields
// of variable width end in the unit terminator 0x1F. The readers here do not
// parse that structure in general: they walk the file with a few primitives,
// reading numbers at the positions where an SDTS DEM keeps them.
//
// Every primitive stops at the end of the file. A read past the last byte
// gives nothing (ReadOneByte gives 0) and leaves infile1.at_end() set, which
// is how the stages learn that a module was cut short.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "KALVERON.h"
#include "cell_values.h"
#include "console.h"
#include "descriptive_record.h"
#include "diagnostics.h"
#include "low16.h"

namespace {

constexpr int kFieldTerminator = 0x1E;
constexpr int kUnitTerminator = 0x1F;

// The ldef data record keeps the row count at this byte of the file, the
// column count right after it.
constexpr std::int16_t kRowCountOffset = 267;

// A decimal number as C's conversion reads it, fed one character at a time:
// leading white space, one optional sign, then digits up to the first other
// character. The number is formed in 32 bits (wrapping) and its low 16 bits
// are the value; no digit at all gives 0.
class DecimalField {
public:
  void feed(int c) {
    if (state_ == State::leading) {
      if (c == ' ' || (c >= '\t' && c <= '\r'))
        return;
      state_ = State::digits;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
    }
    if (state_ == State::digits) {
      if (c >= '0' && c <= '9') {
        magnitude_ = magnitude_ * 10u + static_cast<std::uint32_t>(c - '0');
        has_digit_ = true;
      } else {
        state_ = State::done;
      }
    }
  }

  bool has_digit() const { return has_digit_; }

  std::int16_t value() const { return low16(negative_ ? 0u - magnitude_ : magnitude_); }

private:
  enum class State { leading, digits, done };
  State state_ = State::leading;
  bool negative_ = false;
  bool has_digit_ = false;
  std::uint32_t magnitude_ = 0;
};

// A fixed-width digit field: all `width` characters are consumed (fewer at
// the end of the file) whatever they hold.
DecimalField read_fixed_field(files::InputFile& in, int width) {
  DecimalField field;
  for (int k = 0; k < width; ++k) {
    int c = in.get();
    if (c < 0)
      break;
    field.feed(c);
  }
  return field;
}

}  // namespace

// What a record that cannot be followed has wrong, as the warning says it.
const char* kalveron::stop_reason(RecordStop stop) {
  switch (stop) {
  case RecordStop::no_digits:
    return "has no digits in its record length or base address";
  case RecordStop::no_terminator:
    return "has values that do not end in a field terminator";
  case RecordStop::none:
  case RecordStop::file_ended:
    break;
  }
  return "cannot be followed";
}

// ---------------------------------------------------------------------------
// Byte primitives
// ---------------------------------------------------------------------------

kalveron::BYTE kalveron::ReadOneByte(files::InputFile& someFile) {
  int c = someFile.get();
  return c < 0 ? 0 : static_cast<BYTE>(c);
}

void kalveron::strip(files::InputFile& someFile, std::int16_t ddr_bytes) {
  for (int k = 0; k < ddr_bytes; ++k)
    if (someFile.get() < 0)
      return;
}

// A fixed-width digit field: byte_number + 1 characters, all consumed
// whatever they hold (get_length(4) reads a five-digit record length or base
// address, get_length(2) a three-digit field length or position).
std::int16_t kalveron::get_length(files::InputFile& someFile, std::int16_t byte_number) {
  return read_fixed_field(someFile, byte_number + 1).value();
}

// A variable-width subfield: everything up to and including its unit
// terminator is consumed, and the characters before it converted.
std::int16_t kalveron::get_target(files::InputFile& someFile) {
  DecimalField field;
  for (;;) {
    int c = someFile.get();
    if (c < 0 || c == kUnitTerminator)
      break;
    field.feed(c);
  }
  return field.value();
}

// The first argument is the more significant byte: cell values are stored
// most significant byte first, and the caller passes the bytes in file order.
std::uint16_t kalveron::LittleEndian(BYTE low, BYTE high) {
  return static_cast<std::uint16_t>(low * 256 + high);
}

// ---------------------------------------------------------------------------
// Which module a file is
// ---------------------------------------------------------------------------

// A module whose descriptive record is well formed says which module it is:
// an ldef describes the LDEF field, a cel0 the CELL and CVLS fields. One
// that describes other fields is refused, and infile1 closed; a file whose
// start is no descriptive record at all is left to the positional reader,
// as it always was.
bool kalveron::module_describes(std::initializer_list<const char*> tags, const char* name,
                                const char* module) {
  iso8211::DescriptiveRecord record;
  if (!iso8211::read_descriptive_record(infile1.peek(), record))
    return true;
  for (const char* tag : tags) {
    if (!record.field(tag)) {
      infile1.close();
      diagnostics::error("%s: not a %s module", name, module);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Layer definition (ldef): the grid size
// ---------------------------------------------------------------------------

void kalveron::get_rows_cols2() {
  strip(infile1, kRowCountOffset);

  nrows = get_target(infile1);
  if (infile1.at_end()) {
    infile1.close();
    diagnostics::error("%s: not a complete layer-definition module (it ends "
                       "before the row count)",
                       ldef_fileBuffer);
    return;
  }
  console::writef("\nnrows is:  %d\n", nrows);

  ncols = get_target(infile1);
  if (infile1.at_end()) {
    infile1.close();
    diagnostics::error("%s: not a complete layer-definition module (it ends "
                       "before the column count)",
                       ldef_fileBuffer);
    return;
  }
  console::writef("ncols is:  %d\n", ncols);
  infile1.close();
}

// ---------------------------------------------------------------------------
// Cell values (cel0): one data record per grid row
// ---------------------------------------------------------------------------

void kalveron::strip_cel0_ddr() {
  OpenForInput(infile1, infileBuffer);
  if (diagnostics::run_stopped())
    return;

  // The first five characters of the file are the length of its data
  // descriptive record; skipping that many bytes reaches the first data
  // record.
  if (infile1.open(infileBuffer)) {
    if (!module_describes({"CELL", "CVLS"}, infileBuffer, "cell-values"))
      return;
    ddr_bytes = get_length(infile1, 4);
    infile1.close();
    if (infile1.open(infileBuffer)) {
      strip(infile1, ddr_bytes);
      return;
    }
  }
  diagnostics::error("%s: the file cannot be opened again", infileBuffer);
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
// record is taken to start right after that terminator.
//
// A record that cannot be followed (no digit in its record length or base
// address, or values that do not end in a field terminator) or that the end
// of the file cuts short is not trusted: its row stays void, nothing of it
// counts in the range, and infile1 is closed, which ends the reading.
void kalveron::get_data(std::int16_t row_index) {
  RecordStop stop = locate_cell_values();
  if (stop == RecordStop::none)
    stop = read_cell_values(row_index);
  if (stop != RecordStop::none)
    end_cell_values(row_index, stop);
}

// Reads the record up to its first value: the leader and the directory's
// last entry for 'D' and 'R' records, the fields before the values for a
// record under a reused leader.
kalveron::RecordStop kalveron::locate_cell_values() {
  // The record length and base address are get_length(4) fields; whether
  // they hold a digit at all tells a record that can be followed.
  const DecimalField length_field = read_fixed_field(infile1, 5);
  record_bytes = length_field.value();
  strip(infile1, 1);
  leader_id = ReadOneByte(infile1);

  if (leader_id != 'D' && leader_id != 'R') {
    ReadOneByte(infile1);
    for (int c = infile1.get(); c >= 0 && c != kFieldTerminator;)
      c = infile1.get();
    return RecordStop::none;
  }

  // The two layouts differ by one in where the directory's last entry
  // stands, as their field positions have three digits or two.
  const bool own_leader = leader_id == 'D';
  strip(infile1, 5);
  const DecimalField base_field = read_fixed_field(infile1, 5);
  data_pointer = base_field.value();
  if (infile1.at_end())
    return RecordStop::file_ended;
  if (!length_field.has_digit() || !base_field.has_digit())
    return RecordStop::no_digits;
  strip(infile1, low16(data_pointer - (own_leader ? 24 : 23)));
  data_elements = low16((get_length(infile1, 2) - 1) / 2);
  data_offset = get_length(infile1, 2);
  if (own_leader) {
    strip(infile1, low16(data_offset + 1));
  } else {
    strip(infile1, low16(data_offset - 1));
    tempchar = ReadOneByte(infile1);
  }
  return RecordStop::none;
}

// Reads the record's data_elements values into row row_index and the field
// terminator after them. Values beyond the row's ncols cells are read, so
// that the next record is found where it starts, but neither kept nor
// counted. The range takes in the row only when the record is complete.
kalveron::RecordStop kalveron::read_cell_values(std::int16_t row_index) {
  std::int16_t* row = nullptr;
  if (raw_array && row_index >= 0 && row_index < nrows)
    row = raw_array[row_index];
  const int kept = row ? std::min<int>(std::max<int>(data_elements, 0), ncols) : 0;
  if (row)
    longest_record = std::max(longest_record, data_elements);

  // The values are read a block at a time; what the end of the file cuts off
  // reads as zero bytes, as ReadOneByte gives them. The members keep the
  // last value read.
  std::int16_t lowest = min_elevation, highest = max_elevation;
  constexpr int kValuesPerBlock = 2048;
  BYTE block[2 * kValuesPerBlock];
  for (int first = 0; first < data_elements; first += kValuesPerBlock) {
    const int count = std::min(kValuesPerBlock, data_elements - first);
    const std::size_t wanted = 2 * static_cast<std::size_t>(count);
    const std::size_t got = infile1.read(block, wanted);
    std::fill(block + got, block + wanted, BYTE{0});

    const int stored = std::clamp(kept - first, 0, count);
    for (int k = 0; k < stored; ++k) {
      const std::int16_t value = low16(LittleEndian(block[2 * k], block[2 * k + 1]));
      row[first + k] = value;
      // Only values above -1000 take part in the range (a value between 0
      // and 9000 can move both ends, since they start at 0 and 9000); the
      // others stand in as values that move neither.
      const bool counted = value > kLowestValid;
      lowest = std::min<std::int16_t>(lowest, counted ? value : INT16_MAX);
      highest = std::max<std::int16_t>(highest, counted ? value : INT16_MIN);
    }
    highByte = block[wanted - 2];
    lowByte = block[wanted - 1];
    elevation_value = low16(LittleEndian(highByte, lowByte));
  }
  tempchar = ReadOneByte(infile1);

  if (infile1.at_end() || tempchar != kFieldTerminator) {
    if (row)
      std::fill_n(row, kept, kUnreadElevation);
    return infile1.at_end() ? RecordStop::file_ended : RecordStop::no_terminator;
  }
  min_elevation = lowest;
  max_elevation = highest;
  return RecordStop::none;
}

// Says why the reading ends at this record, and ends it: infile1 is closed.
void kalveron::end_cell_values(std::int16_t row_index, RecordStop stop) {
  if (infile1.read_error())
    diagnostics::warning("%s: cannot read record %d of %d (%s); it and the rows after it are void",
                         infileBuffer, row_index + 1, nrows, std::strerror(infile1.read_error()));
  else if (stop == RecordStop::file_ended)
    diagnostics::warning("%s: the file ends after %d of %d rows; the rows not read are void",
                         infileBuffer, row_index, nrows);
  else
    diagnostics::warning("%s: record %d of %d %s; it and the rows after it are void", infileBuffer,
                         row_index + 1, nrows, stop_reason(stop));
  infile1.close();
}

// A cel0 module that holds more than the ldef's grid: records with more
// values than the grid has columns, or more records than it has rows. What
// lies beyond the grid is not read into it, and a warning names both sizes.
// The records beyond the last row are read to the end of the file, or to
// one that cannot be followed, to count them.
void kalveron::report_cell_values_beyond_the_grid() {
  if (longest_record > ncols)
    diagnostics::warning("%s: records of up to %d values for a grid of %d columns; the values "
                         "beyond column %d are left out",
                         infileBuffer, longest_record, ncols, ncols);
  if (!infile1.is_open() || infile1.peek().empty())
    return;
  long records = nrows;
  do {
    ++records;
    RecordStop stop = locate_cell_values();
    if (stop == RecordStop::none)
      stop = read_cell_values(nrows);  // a row outside the grid: nothing is kept
    if (stop != RecordStop::none)
      break;
  } while (!infile1.peek().empty());
  diagnostics::warning("%s: %ld records for a grid of %d rows; the records beyond row %d are left "
                       "out",
                       infileBuffer, records, nrows, nrows);
}
